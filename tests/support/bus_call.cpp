/*
 * Sends D-Bus method calls to a test's session bus and turns each outcome into a CallResult. call
 * turns plain strings into CallArgument values. call_with_arguments builds the message with
 * method_call and append. call_message then sends it over a BusConnection opened for that one call
 * and blocks until a reply, an error or the time-out. A reply becomes a Return result through
 * result_of_reply; an error becomes Error, or NoReply when its name is the bus's NoReply error.
 */
#include <memory>
#include <stdexcept>

#include "session_bus.h"

namespace bench {

namespace {

using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;

// An empty interface is passed as null, so the message carries no interface field; a null message
// throws.
Message method_call(const std::string& destination, const std::string& path,
                    const std::string& interface, const std::string& member) {
    Message message(dbus_message_new_method_call(destination.c_str(), path.c_str(),
                                                 interface.empty() ? nullptr : interface.c_str(),
                                                 member.c_str()),
                    &dbus_message_unref);
    if (!message)
        throw std::runtime_error("cannot build a call of " + member);
    return message;
}

void append(DBusMessageIter* arguments, const CallArgument& argument) {
    // libdbus reads a string argument through a pointer to its char pointer, so the string's const
    // char* is stored first; the number alternatives pass their own address. An alternative not
    // tested here appends nothing.
    if (auto* text = std::get_if<std::string>(&argument)) {
        const char* value = text->c_str();
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_STRING, &value);
    } else if (auto* number = std::get_if<int32_t>(&argument)) {
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_INT32, number);
    } else if (auto* count = std::get_if<uint32_t>(&argument)) {
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_UINT32, count);
    } else if (auto* flag = std::get_if<bool>(&argument)) {
        // dbus_bool_t is wider than bool, so the flag is copied into one rather than passed by its
        // own address.
        dbus_bool_t value = *flag;
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_BOOLEAN, &value);
    } else if (auto* real = std::get_if<double>(&argument)) {
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_DOUBLE, real);
    }
}

// Keeps the whole signature but only the string and object-path arguments, in order: for signature
// "sus" string_arguments holds the two strings and the number is skipped. A reply without
// arguments returns with an empty list.
CallResult result_of_reply(DBusMessage* reply) {
    CallResult result{CallOutcome::Return, {}, {}, {}, {}};
    const char* signature = dbus_message_get_signature(reply);
    result.signature = signature ? signature : "";
    DBusMessageIter arguments;
    if (!dbus_message_iter_init(reply, &arguments))
        return result;
    do {
        int type = dbus_message_iter_get_arg_type(&arguments);
        if (type == DBUS_TYPE_STRING || type == DBUS_TYPE_OBJECT_PATH) {
            const char* value = nullptr;
            dbus_message_iter_get_basic(&arguments, &value);
            result.string_arguments.push_back(value ? value : "");
        }
    } while (dbus_message_iter_next(&arguments));
    return result;
}

}  // namespace

CallResult call_message(const SessionBus& bus, DBusMessage* message,
                        std::chrono::milliseconds timeout) {
    // Each call opens a connection of its own; `message` stays owned by the caller.
    BusConnection connection(bus);
    DBusError error;
    dbus_error_init(&error);
    // Blocks until a reply, an error or the time-out; the library reports
    // the time-out as the error NoReply, as the bus does for a peer that
    // leaves without answering.
    Message reply(dbus_connection_send_with_reply_and_block(connection.get(), message,
                                                            static_cast<int>(timeout.count()),
                                                            &error),
                  &dbus_message_unref);
    if (reply)
        return result_of_reply(reply.get());

    // Name and message fall back to empty strings when the error left them unset.
    CallResult result{CallOutcome::Error, error.name ? error.name : "",
                      error.message ? error.message : "", {}, {}};
    if (result.error_name == DBUS_ERROR_NO_REPLY)
        result.outcome = CallOutcome::NoReply;
    dbus_error_free(&error);
    return result;
}

CallResult call_with_arguments(const SessionBus& bus, const std::string& destination,
                               const std::string& path, const std::string& interface,
                               const std::string& member, const std::vector<CallArgument>& arguments,
                               std::chrono::milliseconds timeout) {
    Message message = method_call(destination, path, interface, member);
    DBusMessageIter appended;
    dbus_message_iter_init_append(message.get(), &appended);
    for (const CallArgument& argument : arguments)
        append(&appended, argument);
    return call_message(bus, message.get(), timeout);
}

CallResult call(const SessionBus& bus, const std::string& destination, const std::string& path,
                const std::string& interface, const std::string& member,
                const std::vector<std::string>& string_arguments, std::chrono::milliseconds timeout) {
    // Each string becomes the string alternative, so every argument goes out as a D-Bus string.
    std::vector<CallArgument> arguments(string_arguments.begin(), string_arguments.end());
    return call_with_arguments(bus, destination, path, interface, member, arguments, timeout);
}

}  // namespace bench
