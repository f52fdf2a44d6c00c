/*
 * Checks the session-bus helpers against the bus daemon's own interface and against names the test
 * owns itself. It covers the three call outcomes, empty and typed returns, and name ownership and
 * replacement. It also checks that a program started with the bench's environment reaches the
 * private bus.
 */
#include <gtest/gtest.h>

#include "bench.h"

using namespace std::chrono_literals;

namespace {

const std::string kBus = "org.freedesktop.DBus";
const std::string kBusPath = "/org/freedesktop/DBus";

}  // namespace

TEST(BusBench, CallTellsReturnErrorAndNoReplyApart) {
    bench::SessionBus bus;

    bench::CallResult id = bench::call(bus, kBus, kBusPath, kBus, "GetId");
    EXPECT_EQ(id.outcome, bench::CallOutcome::Return);
    EXPECT_EQ(id.signature, "s");
    ASSERT_EQ(id.string_arguments.size(), 1u);
    // The bus id comes back as a single string of 32 characters.
    EXPECT_EQ(id.string_arguments[0].size(), 32u);

    bench::CallResult unknown = bench::call(bus, kBus, kBusPath, kBus, "NoSuchMethod");
    EXPECT_EQ(unknown.outcome, bench::CallOutcome::Error);
    EXPECT_EQ(unknown.error_name, "org.freedesktop.DBus.Error.UnknownMethod");

    // A name whose owner never reads its messages.
    bench::BusConnection silent(bus);
    ASSERT_TRUE(silent.request_name("org.vexal.BenchSilent"));
    auto start = std::chrono::steady_clock::now();
    bench::CallResult nothing =
        bench::call(bus, "org.vexal.BenchSilent", "/", "org.vexal.Bench", "Hello", {"x"}, 300ms);
    EXPECT_EQ(nothing.outcome, bench::CallOutcome::NoReply);
    // Elapsed time of at least the time-out shows NoReply came from waiting, not from an immediate
    // failure.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST(BusBench, EmptyReturnAndWrongArgumentTypes) {
    bench::SessionBus bus;
    bench::BusConnection owner(bus);
    ASSERT_TRUE(owner.request_name("org.vexal.BenchOwned"));
    EXPECT_TRUE(bus.wait_for_name("org.vexal.BenchOwned", 1s));
    EXPECT_FALSE(bus.wait_for_name("org.vexal.Nobody", 50ms));

    // An empty return: AddMatch answers with no arguments.
    bench::CallResult added =
        bench::call(bus, kBus, kBusPath, kBus, "AddMatch", {"type='signal'"});
    EXPECT_EQ(added.outcome, bench::CallOutcome::Return);
    EXPECT_EQ(added.signature, "");
    EXPECT_TRUE(added.string_arguments.empty());

    bench::CallResult owner_name = bench::call(bus, kBus, kBusPath, kBus, "GetNameOwner",
                                               {"org.vexal.BenchOwned"});
    EXPECT_EQ(owner_name.string_arguments, std::vector<std::string>{owner.unique_name()});

    bench::CallResult wrong = bench::call_with_arguments(bus, kBus, kBusPath, kBus, "GetNameOwner",
                                                         {int32_t{7}});
    EXPECT_EQ(wrong.outcome, bench::CallOutcome::Error);
    // GetNameOwner wants a string; the int32 argument is rejected by the daemon, not by the bench.
    EXPECT_EQ(wrong.error_name, "org.freedesktop.DBus.Error.InvalidArgs");
}

TEST(BusBench, ProgramsFindTheBusThroughTheirEnvironment) {
    bench::SessionBus bus;
    bench::SessionBus other;
    EXPECT_NE(bus.address(), other.address());
    // dbus-send --session finds its bus through the environment alone, so with_bus is what sends
    // it to this bus and not the other.
    bench::Environment environment = bench::Environment::minimal().with_bus(bus);
    bench::RunResult listed = bench::run(
        "dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.ListNames"},
        environment);
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(listed.out.find("org.freedesktop.DBus"), std::string::npos);
}

// A replaceable name tells the test whether anyone asked to replace it:
// the first owner is dropped for good, not queued behind the second.
TEST(BusBench, AReplaceableNameGoesForGoodToWhoeverAsksToReplaceIt) {
    bench::SessionBus bus;
    const std::string name = "org.vexal.BenchReplaceable";
    auto first = std::make_unique<bench::BusConnection>(bus);
    ASSERT_TRUE(first->request_name(name, true));
    bench::BusConnection kept(bus);
    // The first owner holds the name and request_name never queues, so kept gets nothing and is
    // not waiting behind it.
    EXPECT_FALSE(kept.request_name(name)) << "a plain request took the name";
    {
        bench::BusConnection second(bus);
        DBusError error;
        dbus_error_init(&error);
        // REPLACE_EXISTING succeeds because the first owner asked with ALLOW_REPLACEMENT; having
        // never queued, the first owner loses the name outright.
        EXPECT_EQ(dbus_bus_request_name(second.get(), name.c_str(), DBUS_NAME_FLAG_REPLACE_EXISTING, &error),
                  DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
        dbus_error_free(&error);
    }
    // second is gone at the end of its block, and neither first nor kept is queued, so the name
    // stays without an owner.
    EXPECT_FALSE(bus.wait_for_name(name, 200ms)) << "the first owner got the name back";
}
