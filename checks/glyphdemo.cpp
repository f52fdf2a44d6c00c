// Exercises string4 on Cyrillic and Hebrew text and prints three lines.
#include "output.h"
#include "string4unit.h"
#include "unhandled.h"

namespace {

// The three strings are globals that run creates and deletes at its end.
string4* Str1 = nullptr;
string4* Str2 = nullptr;
string4* Str3 = nullptr;

void run() {
    Str1 = new string4;
    Str2 = new string4;
    Str1->FromUTF8("Привет, ");
    Str2->FromUTF8("мир!");

    // Str3 takes the string4 that Concat returns and is deleted along with the other two.
    Str3 = Str1->Concat(*Str2);
    write_line(Str3->ToUTF8());

    Str3->FromUTF8("שלום");
    // The Hebrew text is reversed only when IsRTL reports it as right-to-left.
    if (Str3->IsRTL())
        Str3->Reverse();
    write_line(Str3->ToUTF8());

    // Clear and Reserve run on a string that already holds text before it is loaded again.
    Str3->Clear();
    Str3->Reserve(100);
    Str3->FromUTF8("Новая строка");
    write_line(Str3->ToUTF8());

    delete Str1;
    delete Str2;
    delete Str3;
}

}  // namespace

int main() {
    return run_main(run);
}
