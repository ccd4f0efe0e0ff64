// The name rules for archive entries and the percent text of the status record, as tables.
#include "unziplib/entryplan.h"
#include "unziplib/statusrecord.h"

#include <gtest/gtest.h>

namespace tavimo::unziplib {
namespace {

struct PlanCase {
    const char* name;
    EntryKind kind;
    const char* symlink;
    const char* hardlink;
    bool restore;
    const char* expectPath; // nullptr: refused; "": skipped
    const char* expectHardlink = "";
    std::vector<std::string> expectClimbed = {};
};

// clang-format off
const PlanCase kPlanCases[] = {
    {"a/b/c.txt",          EntryKind::File,      "", "", true,  "a/b/c.txt"},
    {"./a//b/./c.txt",     EntryKind::File,      "", "", true,  "a/b/c.txt"},
    {"win\\dir\\f.txt",    EntryKind::File,      "", "", true,  "win/dir/f.txt"},
    {"a/b/c.txt",          EntryKind::File,      "", "", false, "c.txt"},
    {"a/b/",               EntryKind::Directory, "", "", false, ""},
    {"./",                 EntryKind::Directory, "", "", true,  ""},
    {"../x",               EntryKind::File,      "", "", true,  nullptr},
    {"a/../../x",          EntryKind::File,      "", "", true,  nullptr},
    {"a/../b",             EntryKind::File,      "", "", true,  nullptr},
    {"..\\..\\x",          EntryKind::File,      "", "", true,  nullptr},
    {"/etc/passwd",        EntryKind::File,      "", "", true,  nullptr},
    {"\\x",                EntryKind::File,      "", "", true,  nullptr},
    {"C:\\x",              EntryKind::File,      "", "", true,  nullptr},
    {"c:x",                EntryKind::File,      "", "", true,  nullptr},
    {"../x",               EntryKind::File,      "", "", false, nullptr},  // flattening does not launder it
    {"",                   EntryKind::File,      "", "", true,  nullptr},
    {"dev",                EntryKind::Other,     "", "", true,  nullptr},
    {"l",                  EntryKind::Symlink,   "a/b", "", true,  "l"},
    {"d/l",                EntryKind::Symlink,   "../x", "", true,  "d/l"},
    {"d/e/l",              EntryKind::Symlink,   "../../x", "", true,  "d/e/l"},
    {"d/l",                EntryKind::Symlink,   "../../x", "", true,  nullptr},
    {"l",                  EntryKind::Symlink,   "..", "", true,  nullptr},
    {"l",                  EntryKind::Symlink,   "/etc", "", true,  nullptr},
    {"l",                  EntryKind::Symlink,   "C:\\Windows", "", true,  nullptr},
    {"d/l",                EntryKind::Symlink,   "..\\..\\x", "", true,  nullptr},
    {"l",                  EntryKind::Symlink,   "a/../..", "", true,  nullptr},
    {"l",                  EntryKind::Symlink,   "a/../b", "", true,  "l", "", {"a"}},
    {"d/l",                EntryKind::Symlink,   "a/../../x", "", true,  "d/l", "", {"d/a"}},
    {"d/l",                EntryKind::Symlink,   "a/../../../x", "", true,  nullptr},
    {"d/l",                EntryKind::Symlink,   "../a/../..", "", true,  nullptr},
    {"l",                  EntryKind::Symlink,   "", "", true,  nullptr},
    {"d/l",                EntryKind::Symlink,   "a/b/../../c/..", "", true, "d/l", "", {"d/a", "d/a/b", "d/c"}},
    {"d/l",                EntryKind::Symlink,   "../x", "", false, nullptr},  // flattened: no folder to climb
    {"h",                  EntryKind::File,      "", "a/b.txt", true,  "h", "a/b.txt"},
    {"d/h",                EntryKind::File,      "", "a/b.txt", false, "h", "b.txt"},
    {"h",                  EntryKind::File,      "", "../b.txt", true,  nullptr},
    {"h",                  EntryKind::File,      "", "/etc/shadow", true,  nullptr},
};
// clang-format on

TEST(EntryPlan, NamesAreKeptInsideTheTarget)
{
    for (const PlanCase& c : kPlanCases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\" link \"" + c.symlink + "\" hard link \"" + c.hardlink +
                     "\" restore " + (c.restore ? "yes" : "no"));
        const EntryPlan plan = planEntry(c.name, c.kind, c.symlink, c.hardlink, c.restore);
        if (!c.expectPath) {
            EXPECT_FALSE(plan.refusal.isEmpty());
            continue;
        }
        EXPECT_TRUE(plan.refusal.isEmpty()) << plan.refusal.toStdString();
        EXPECT_EQ(plan.skip, *c.expectPath == '\0');
        EXPECT_EQ(plan.relativePath, c.expectPath);
        EXPECT_EQ(plan.hardlinkTarget, c.expectHardlink);
        EXPECT_EQ(plan.climbedFolders, c.expectClimbed);
    }
}

TEST(StatusRecord, PercentNeverShowsCompleteEarly)
{
    const struct {
        int64_t part, whole;
        const char* text;
    } cases[] = {{0, 200, "0"},
                 {100, 200, "50"},
                 {1, 8, "12.5"},
                 {1, 3, "33.3"},
                 {999999, 1000000, "99.9"},
                 {int64_t(1) << 50, (int64_t(1) << 50) + 1, "99.9"},
                 {5, 5, "100"},
                 {0, 0, "100"}};
    for (const auto& c : cases)
        EXPECT_EQ(percentText(c.part, c.whole).toStdString(), c.text) << c.part << " of " << c.whole;
}

} // namespace
} // namespace tavimo::unziplib
