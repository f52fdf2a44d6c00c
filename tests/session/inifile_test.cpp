#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "exceptions.h"
#include "inifile.h"
#include "session_fixture.h"

namespace {

using session_test::PrintTo;

struct ReadCase {
    const char* name;
    const char* text;
    std::optional<std::string> window_manager;
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, TakesTheWindowManagerSetting) {
    TIniFile ini = TIniFile::FromText(GetParam().text);
    EXPECT_EQ(ini.ReadString("Session", "WindowManager"), GetParam().window_manager);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"Plain", "[Session]\nWindowManager=openbox\n", "openbox"},
        ReadCase{"AnyLetterCaseAndBlanksAroundEquals", "[session]\nwindowmanager = openbox\n", "openbox"},
        ReadCase{"BlanksControlsAndCarriageReturns", " \t[Session]\t\r\n\x01 WindowManager=openbox \r\n", "openbox"},
        ReadCase{"ValueMayHoldEquals", "[Session]\nWindowManager=a=b\n", "a=b"},
        ReadCase{"PresentButEmpty", "[Session]\nWindowManager=\n", ""},
        ReadCase{"DoubleQuotesRemoved", "[Session]\nWindowManager=\"my wm\"\n", "my wm"},
        ReadCase{"ApostrophesRemoved", "[Session]\nWindowManager='my wm'\n", "my wm"},
        ReadCase{"OnlyOnePairRemoved", "[Session]\nWindowManager=\"\"x\"\"\n", "\"x\""},
        ReadCase{"UnmatchedQuotesKept", "[Session]\nWindowManager=\"x'\n", "\"x'"},
        ReadCase{"LoneQuoteKept", "[Session]\nWindowManager=\"\n", "\""},
        ReadCase{"EmptyQuotes", "[Session]\nWindowManager=''\n", ""},
        ReadCase{"FirstOfTwoSections", "[Session]\nWindowManager=one\n[Session]\nWindowManager=two\n", "one"},
        ReadCase{"SecondSessionSectionNotConsulted", "[Session]\nOther=1\n[Session]\nWindowManager=two\n",
                 std::nullopt},
        ReadCase{"FirstOfTwoKeys", "[Session]\nWindowManager=one\nWINDOWMANAGER=two\n", "one"},
        ReadCase{"CommentedOut", "[Session]\n;WindowManager=openbox\n", std::nullopt},
        ReadCase{"HashIsNoComment", "[Session]\n#x\nWindowManager=openbox\n", "openbox"},
        ReadCase{"HashedKeyIsAnotherKey", "[Session]\n#WindowManager=openbox\n", std::nullopt},
        ReadCase{"BlanksInsideBracketsArePartOfTheName", "[ Session ]\nWindowManager=openbox\n", std::nullopt},
        ReadCase{"OtherSectionOnly", "[Startup]\nWindowManager=openbox\n", std::nullopt},
        ReadCase{"BeforeAnySection", "WindowManager=openbox\n[Session]\n", std::nullopt},
        ReadCase{"ByteOrderMarkBeforeFirstHeader", "\xEF\xBB\xBF[Session]\nWindowManager=openbox\n", "openbox"},
        ReadCase{"LastLineWithoutLineFeed", "[Session]\nWindowManager=openbox", "openbox"},
        ReadCase{"Empty", "", std::nullopt}),
    session_test::CaseName());

TEST(IniRead, KeylessEntriesAndCommentNamesMatchNothing) {
    TIniFile ini = TIniFile::FromText("[Session]\nopenbox\n;c=1\n");
    EXPECT_EQ(ini.ReadString("Session", ""), std::nullopt);
    EXPECT_EQ(ini.ReadString("Session", ";c"), std::nullopt);
    EXPECT_EQ(ini.ReadString("", "openbox"), std::nullopt);
}

struct EntriesCase {
    const char* name;
    const char* text;
    std::vector<std::string> entries;
};

class IniSectionEntries : public testing::TestWithParam<EntriesCase> {};

TEST_P(IniSectionEntries, ListsTheStartupEntriesInFileOrder) {
    TIniFile ini = TIniFile::FromText(GetParam().text);
    EXPECT_EQ(ini.ReadSectionEntries("Startup"), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniSectionEntries,
    testing::Values(
        EntriesCase{"CommentsLeftOutKeylessAsValue", "[Startup]\na=xterm\n;b=ignored\nxclock\nc=\n",
                    {"a=xterm", "xclock", "c="}},
        EntriesCase{"HashedLineIsAnEntry", "[Startup]\n#panel\n", {"#panel"}},
        EntriesCase{"NameIsNotSplit", "[Startup]\nx=xterm -e top\n", {"x=xterm -e top"}},
        EntriesCase{"QuotesRemovedFromValues", "[Startup]\np='my prog'\n\"solo\"\n", {"p=my prog", "solo"}},
        EntriesCase{"SameProgramTwice", "[startup]\na=xclock\nb=xclock\n", {"a=xclock", "b=xclock"}},
        EntriesCase{"FirstSectionOnly", "[Startup]\na=1\n[Startup]\nb=2\n", {"a=1"}},
        EntriesCase{"NoSection", "[Session]\na=1\n", {}}),
    session_test::CaseName());

struct RewriteCase {
    const char* name;
    const char* before;
    const char* key;
    const char* value;
    const char* after;
};

class IniRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(IniRewrite, SetsTheKeyInSessionAndNormalisesTheText) {
    TIniFile ini = TIniFile::FromText(GetParam().before);
    ini.WriteString("Session", GetParam().key, GetParam().value);
    EXPECT_EQ(ini.Text(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRewrite,
    testing::Values(
        RewriteCase{"MissingFile", "", "WindowManager", "openbox", "[Session]\nWindowManager=openbox\n"},
        RewriteCase{"ExistingKeyReplaced", "[Session]\nWindowManager=vexal\n", "WindowManager", "openbox",
                    "[Session]\nWindowManager=openbox\n"},
        RewriteCase{"KeyKeepsItsLetterCase", "[session]\nWINDOWMANAGER = vexal\n", "windowmanager", "openbox",
                    "[session]\nWINDOWMANAGER=openbox\n"},
        RewriteCase{"OnlyFirstOfTwoKeys", "[Session]\nA=1\na=2\n", "A", "3", "[Session]\nA=3\na=2\n"},
        RewriteCase{"OnlyFirstOfTwoSections", "[Session]\nA=1\n[Session]\nB=2\n", "B", "3",
                    "[Session]\nA=1\nB=3\n\n[Session]\nB=2\n"},
        RewriteCase{"NewKeyAtEndOfSessionSpacingNormalised",
                    "\n\n[Startup]\n a = xterm \n\n[Session]\nX=1\n\n\n[Other]\nk=v",
                    "WindowManager", "openbox",
                    "[Startup]\na=xterm\n\n[Session]\nX=1\nWindowManager=openbox\n\n[Other]\nk=v\n"},
        RewriteCase{"SectionAppended", "[Startup]\na=xterm\n", "WindowManager", "openbox",
                    "[Startup]\na=xterm\n\n[Session]\nWindowManager=openbox\n"},
        RewriteCase{"KeylessEntryWrittenWithEquals", "[Startup]\nxclock\n", "K", "v",
                    "[Startup]\n=xclock\n\n[Session]\nK=v\n"},
        RewriteCase{"CommentsKept", "[Session]\n;note\nA=1\n", "A", "2", "[Session]\n;note\nA=2\n"},
        RewriteCase{"LeadingCommentBlockKeptWithItsLines", "lost=1\n; head\nfree line\n[Session]\n", "A", "1",
                    "; head\n=free line\n[Session]\nA=1\n"},
        RewriteCase{"LeadingBlockOnly", "; only a comment\n", "A", "1", "; only a comment\n[Session]\nA=1\n"},
        RewriteCase{"TextBeforeSectionsWithoutCommentLost", "stray=1\n[Session]\nA=1\n", "B", "2",
                    "[Session]\nA=1\nB=2\n"},
        RewriteCase{"CommentKeyAppendedWithoutValue", "[Session]\nA=1\n", ";note", "dropped",
                    "[Session]\nA=1\n;note\n"},
        RewriteCase{"EmptyKeyOnlyNormalises", "\n[Session]\n  A = 1  \n\n", "", "x", "[Session]\nA=1\n"},
        RewriteCase{"EmptyKeyOnEmptyFile", "", "", "x", ""}),
    session_test::CaseName());

TEST(IniRewrite, KeylessEntriesReadBackAsTheyWere) {
    TIniFile original = TIniFile::FromText("[Startup]\nxclock\na=xterm\n");
    TIniFile reread = TIniFile::FromText(original.Text());
    EXPECT_EQ(reread.ReadSectionEntries("Startup"), original.ReadSectionEntries("Startup"));
}

struct RefusalCase {
    const char* name;
    std::string key;
    std::string value;
    bool refused;
};

class IniSettingRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(IniSettingRefusal, RefusesSettingsThatWouldAddLinesOfTheirOwn) {
    EXPECT_EQ(ini_setting_refusal(GetParam().key, GetParam().value) != nullptr, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniSettingRefusal,
    testing::Values(
        RefusalCase{"LineFeedInKey", "a\n[Startup]\nx", "evil", true},
        RefusalCase{"LineFeedInValue", "WindowManager", "vexal\n[Startup]\nx=evil", true},
        RefusalCase{"CarriageReturnInValue", "WindowManager", "vexal\r", true},
        RefusalCase{"EqualsInKey", "a=b", "c", true},
        RefusalCase{"KeyOpensSection", "[Startup", "x]", true},
        RefusalCase{"KeyOpensSectionAfterBlanks", "  [Startup", "x]", true},
        RefusalCase{"PlainSetting", "WindowManager", "openbox", false},
        RefusalCase{"CommentKey", ";note", "v", false},
        // Written as a comment line, so its '=' starts no entry.
        RefusalCase{"CommentKeyHoldingEquals", ";a=b", "v", false},
        RefusalCase{"LineFeedInCommentKey", ";a\n[Startup]\nx=evil", "v", true},
        RefusalCase{"EqualsAndBracketsInValue", "k", "[a]=b", false},
        RefusalCase{"EmptyKey", "", "", false}),
    session_test::CaseName());

TEST(IniSave, CreatesMissingDirectoriesAndEndsEveryLine) {
    bench::TempDir home;
    std::string path = home.path() + "/.config/deeper/vexal-session.conf";
    TIniFile ini;
    ini.WriteString("Session", "WindowManager", "openbox");
    ini.SaveTo(path);
    EXPECT_EQ(home.read_file(".config/deeper/vexal-session.conf"), "[Session]\nWindowManager=openbox\n");
}

TEST(IniSave, ReportsADirectoryThatCannotBeCreated) {
    bench::TempDir home;
    home.write_file(".config", "a file where the directory should be");
    TIniFile ini;
    try {
        ini.SaveTo(home.path() + "/.config/vexal-session.conf");
        FAIL() << "no error raised";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Could not create directory \"" + home.path() + "/.config/\"");
    }
}

TEST(IniSave, ReplacesTheFileWholeAndLeavesNothingBeside) {
    bench::TempDir home;
    home.write_file("real/vexal-session.conf", "[Session]\nWindowManager=vexal\n");
    ASSERT_EQ(::chmod((home.path() + "/real/vexal-session.conf").c_str(), 0640), 0);
    ASSERT_EQ(::symlink((home.path() + "/real/vexal-session.conf").c_str(),
                        (home.path() + "/link.conf").c_str()), 0);

    TIniFile ini = TIniFile::Load(home.path() + "/link.conf");
    ini.WriteString("Session", "WindowManager", "openbox");
    ini.SaveTo(home.path() + "/link.conf");

    EXPECT_EQ(home.read_file("real/vexal-session.conf"), "[Session]\nWindowManager=openbox\n");
    struct stat link {};
    ASSERT_EQ(::lstat((home.path() + "/link.conf").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced by a file";
    struct stat real {};
    ASSERT_EQ(::stat((home.path() + "/real/vexal-session.conf").c_str(), &real), 0);
    EXPECT_EQ(real.st_mode & 07777, 0640u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.path() + "/real"))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"vexal-session.conf"});
}

// A save that fails must leave the previous file whole, and nothing
// beside it. The save runs in a child process that `restrict` prepares.
class IniSaveFailure : public testing::Test {
protected:
    IniSaveFailure() : FPath(FHome.write_file("conf/vexal-session.conf", kPrevious)) {}

    // The child's exit code: 3 when the save raised EInOutError, 0 when it
    // did not, 4 when `restrict` failed.
    int exit_code_of_save(const TIniFile& AIni, const std::function<bool()>& restrict) const {
        pid_t child = ::fork();
        if (child == 0) {
            if (!restrict())
                ::_exit(4);
            try {
                AIni.SaveTo(FPath);
            } catch (const EInOutError&) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    void expect_previous_file_alone() const {
        EXPECT_EQ(FHome.read_file("conf/vexal-session.conf"), kPrevious);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FHome.path() + "/conf"),
                                std::filesystem::directory_iterator()), 1);
    }

    static constexpr const char* kPrevious = "[Session]\nWindowManager=vexal\n";
    bench::TempDir FHome;
    std::string FPath;
};

TEST_F(IniSaveFailure, AFailedWriteLeavesThePreviousFileWhole) {
    TIniFile ini = TIniFile::Load(FPath);
    ini.WriteString("Session", "Padding", std::string(4096, 'x'));
    // Files may not grow past 64 bytes: the write fails part-way, as on a
    // full disk.
    EXPECT_EQ(exit_code_of_save(ini, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {64, 64};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }), 3) << "the write did not fail";
    expect_previous_file_alone();
}

// Replacing a file goes through its directory; a file that its owner made
// read-only must still refuse the write.
TEST_F(IniSaveFailure, KeepsAFileThatMayNotBeWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to act as another user";
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chmod(FHome.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown((FHome.path() + "/conf").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(FPath.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(FPath.c_str(), 0444), 0);
    TIniFile ini = TIniFile::Load(FPath);
    ini.WriteString("Session", "WindowManager", "openbox");
    EXPECT_EQ(exit_code_of_save(ini, [] { return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; }), 3)
        << "the read-only file was written";
    expect_previous_file_alone();
}

// Only a path that leads nowhere reads as no file: one that the kernel
// refuses to follow may hide the real one.
TEST(IniLoad, APathLeadingNowhereReadsEmptyAndOneTheKernelRefusesRaises) {
    bench::TempDir home;
    home.write_file("file", "[Session]\nWindowManager=openbox\n");
    EXPECT_EQ(TIniFile::Load(home.path() + "/file/vexal-session.conf").Text(), "");
    ASSERT_EQ(::symlink("loop", (home.path() + "/loop").c_str()), 0);
    try {
        TIniFile::Load(home.path() + "/loop");
        FAIL() << "no error raised";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot read \"" + home.path() + "/loop\": Too many levels of symbolic links");
    }
}

TEST(IniLoad, MissingFileOrDirectoryReadsEmptyAndAFailedReadRaises) {
    bench::TempDir home;
    EXPECT_EQ(TIniFile::Load(home.path() + "/none.conf").Text(), "");
    EXPECT_EQ(TIniFile::Load(home.path()).Text(), "");
    // Opens, but refuses to be read from its start, whoever asks.
    EXPECT_THROW(TIniFile::Load("/proc/self/mem"), EInOutError);
}

}  // namespace
