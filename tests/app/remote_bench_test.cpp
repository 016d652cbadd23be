// pellion-setter -H: which argument names the bench, and the caption.
#include <gtest/gtest.h>

#include "remote_bench.h"

namespace {

TEST(RemoteBench, HostArgumentInEachFormTheRestKept)
{
    struct Case {
        std::vector<std::string_view> arguments;
        std::optional<std::string> host;
        std::vector<std::string_view> rest;
    };
    const Case cases[] = {
        {{}, std::nullopt, {}},
        {{"-d"}, std::nullopt, {"-d"}},
        {{"-H", "bench3", "-d"}, "bench3", {"-d"}},
        {{"-d", "--host", "ssh://lab@b3"}, "ssh://lab@b3", {"-d"}},
        {{"--host=b3"}, "b3", {}},
        {{"-Hb3", "-D"}, "b3", {"-D"}},
        {{"-H", "a", "-H", "b"}, "b", {}},
    };
    for (const Case &c : cases) {
        const BenchArgument parsed = bench_argument(c.arguments);
        EXPECT_EQ(parsed.host, c.host) << c.arguments.size() << " arguments";
        EXPECT_EQ(parsed.rest, c.rest);
        EXPECT_EQ(parsed.error, "");
    }
    EXPECT_NE(bench_argument({"-d", "-H"}).error.find("-H needs an address"), std::string::npos);
}

TEST(RemoteBench, CaptionNamesOnlyARemoteBench)
{
    EXPECT_EQ(window_caption("Norvane Pellion Parameter Setter", ""), "Norvane Pellion Parameter Setter");
    EXPECT_EQ(window_caption("Norvane Pellion Parameter Setter", "bench3"),
              "Norvane Pellion Parameter Setter \u2014 bench3");
}

} // namespace
