/*
 * Builds the demo's widgets in a fixed sequence (main window, labels with their texts, then the
 * button with its handler) and only afterwards registers the children with the main window.
 * DemoWidgets owns every object through unique_ptr, while the window widget, the labels and the
 * click binding hold plain pointers or references. These objects must therefore outlive every Draw
 * and HandleEvent on the tree.
 */
#include "demo_widgets.h"

#include "output.h"

namespace {

void create_main_window(DemoWidgets& widgets, xcb_screen_t* screen) {
    write_line("Creating main window...");
    widgets.MainWindow = std::make_unique<TWindowWidget>(screen);
    write_line("Main window created");
}

// Each text is on the heap, so its address stays fixed when DemoWidgets is moved out of
// build_demo_widgets, and the labels keep that address.
std::unique_ptr<string4> text_from_utf8(const char* utf8) {
    auto text = std::make_unique<string4>();
    text->FromUTF8(utf8);
    return text;
}

void create_labels(DemoWidgets& widgets, xcb_screen_t* screen) {
    write_line("Creating labels...");
    widgets.MyText1 = text_from_utf8("Привет, мир!");
    widgets.Label1 = std::make_unique<TLabel>(*widgets.MyText1, 50, 50, screen, false);
    widgets.MyText2 = text_from_utf8("שלום");
    widgets.Label2 = std::make_unique<TLabel>(*widgets.MyText2, 50, 100, screen, true);
    write_line("Labels created");
}

void create_button(DemoWidgets& widgets, xcb_screen_t* screen) {
    write_line("Creating button...");
    widgets.Button = std::make_unique<TButton>("Click Me", 150, 150, 100, 30, screen);
    write_line("Button created");
    widgets.EventHandler = std::make_unique<TEventHandler>();
    // The binding stores the raw handler pointer, so EventHandler must stay alive while the button
    // can still be clicked.
    widgets.Button->SetOnClick(
        TNotifyEvent(widgets.EventHandler.get(), &TEventHandler::ButtonClick));
}

void add_widgets(DemoWidgets& widgets) {
    write_line("Adding widgets to main window...");
    // The order of adding is the order of drawing and of event handling.
    widgets.MainWindow->AddWidget(widgets.Label1.get());
    widgets.MainWindow->AddWidget(widgets.Label2.get());
    widgets.MainWindow->AddWidget(widgets.Button.get());
    write_line("Widgets added");
}

}  // namespace

DemoWidgets build_demo_widgets(xcb_screen_t* screen) {
    DemoWidgets widgets;
    create_main_window(widgets, screen);
    create_labels(widgets, screen);
    create_button(widgets, screen);
    add_widgets(widgets);
    return widgets;
}

void DemoWidgets::Release() {
    MyText1.reset();
    MyText2.reset();
    MainWindow.reset();
    Label1.reset();
    Label2.reset();
    Button.reset();
    EventHandler.reset();
}
