// The CAN take-down record: its text survives a round trip, a damaged line is
// skipped, and an entry is kept only once it is on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "state/can_take_down.h"

namespace fs = std::filesystem;

namespace {

const CanTakeDown kClassic{"can0", 42, 0, true, {{500000, 875, 125, 6, 7, 2, 2, 1}, std::nullopt, 100}};
const CanTakeDown kFd{"can=fd1", 0xFFFFFFFFFFFFFFFFull, 3, true,
                      {{1000000, 750, 25, 14, 15, 10, 4, 1}, CanBitTiming{5000000, 700, 25, 2, 4, 3, 3, 1}, 0}};

}  // namespace

TEST(CanTakeDownRecord, EntriesSurviveTheTextAndDamagedLinesAreSkipped)
{
    std::vector<std::string> problems;
    EXPECT_EQ(parse_take_downs(format_take_downs({kClassic, kFd}), problems), (std::vector<CanTakeDown>{kClassic, kFd}));
    EXPECT_TRUE(problems.empty());

    const std::string good = format_take_downs({kClassic});
    const std::string damaged[] = {
        "can0 serial=42 interface=0 up=1\n",                                     // cut short
        good.substr(good.find('\n') + 1, 40) + "\n",                             // cut in a field
        "can0 serial=42 interface=70000 up=1 restart=0" + good.substr(good.find(" bitrate=")),  // no interface index
        "can0 serial=-1 interface=0 up=1 restart=0" + good.substr(good.find(" bitrate=")),
        "can0 serial=42 serial=43 interface=0 up=1 restart=0" + good.substr(good.find(" bitrate=")),
        "a-name-far-too-long-for-linux serial=42 interface=0 up=1 restart=0" + good.substr(good.find(" bitrate=")),
    };
    for (const std::string &text : damaged) {
        SCOPED_TRACE(text);
        problems.clear();
        EXPECT_TRUE(parse_take_downs(good + text, problems).size() == 1);
        EXPECT_EQ(problems.size(), 1u);
    }
}

TEST(CanTakeDownRecord, AnEntryIsKeptOnlyOnceWrittenAndLeavesWhenStruckOff)
{
    char pattern[] = "/tmp/pellion-can-down-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const std::string path = folder / "state.toml.can-down";
    {
        CanTakeDownFile record(path);
        record.load();
        std::string problem;
        ASSERT_TRUE(record.add(kClassic, problem)) << problem;
        ASSERT_TRUE(record.add(kFd, problem)) << problem;
    }
    CanTakeDownFile again(path);
    again.load();
    ASSERT_NE(again.find("can0"), nullptr);
    EXPECT_EQ(*again.find("can0"), kClassic);
    again.remove("can0");
    CanTakeDownFile third(path);
    third.load();
    EXPECT_EQ(third.entries(), std::vector<CanTakeDown>{kFd});

    // A record that cannot be written (its folder is gone): no entry, so the
    // caller leaves the port alone.
    CanTakeDownFile nowhere((folder / "gone" / "state.toml.can-down").string());
    std::string problem;
    EXPECT_FALSE(nowhere.add(kClassic, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(nowhere.find("can0"), nullptr);
    fs::remove_all(folder);
}
