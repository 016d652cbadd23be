/*
 * Runs debug_switch_in over a table of argument lists and checks that it reports true exactly when
 * at least one whole argument is an accepted spelling, wherever it stands in the list.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "debug_switch.h"

namespace {

struct SwitchCase {
    const char *name;
    QStringList arguments;
    bool debug;
};

class DebugSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DebugSwitch, ExactArgumentsAnywhere)
{
    EXPECT_EQ(debug_switch_in(GetParam().arguments), GetParam().debug);
}

// The short form is accepted in both cases, the long form in lower case only. A prefix, suffix or
// added space spoils the match, as "-d1" and " -d" show. Each name becomes part of the test name,
// so it must be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, DebugSwitch,
    ::testing::Values(SwitchCase{"none", {}, false},
                      SwitchCase{"short", {"-d"}, true},
                      SwitchCase{"short_upper", {"-D"}, true},
                      SwitchCase{"long", {"--debug"}, true},
                      SwitchCase{"last_of_several", {"x", "y", "-d"}, true},
                      SwitchCase{"first_of_several", {"--debug", "x"}, true},
                      SwitchCase{"repeated", {"-d", "-D", "--debug"}, true},
                      SwitchCase{"mixed_case_word", {"-Debug"}, false},
                      SwitchCase{"upper_long", {"--DEBUG"}, false},
                      SwitchCase{"slash", {"/d"}, false},
                      SwitchCase{"suffix", {"-d1"}, false},
                      SwitchCase{"bare_word", {"debug"}, false},
                      SwitchCase{"padded", {" -d"}, false},
                      SwitchCase{"single_dash_long", {"-debug"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
