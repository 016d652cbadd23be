#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/config_parser.h"
#include "config/demo_config.h"
#include "state/persisted_state.h"
#include "state/state_store.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class StateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pellion-state-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string read(const fs::path &path)
    {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

PersistedState sample_state()
{
    PersistedState state;
    state[2207140011].name = "Quote \" and back\\slash \xC3\xA9";
    state[2207140011].interfaces[0].mode = 0x0286;
    state[2207140011].interfaces[3].name = "Port";
    state[9].interfaces[1].name = "only a port";
    return state;
}

} // namespace

TEST(PersistedState, SurvivesItsOwnText)
{
    const PersistedState state = sample_state();
    std::string problem;
    const auto parsed = parse_state(format_state(state), problem);
    ASSERT_TRUE(parsed.has_value()) << problem << "\n" << format_state(state);
    EXPECT_EQ(*parsed, state);
}

TEST(PersistedState, RejectsWhatIsNotAStateFile)
{
    const char *texts[] = {"format = 1\n[[device]]\nname = \"no serial\"\n", "this is not toml",
                           "[[device]]\nserial = 1\n", "format = 1\ndevice = 3\n",
                           "format = 1\n[[device]]\nserial = 1\n[[device.interface]]\nindex = 70000\n"};
    for (const char *text : texts) {
        std::string problem;
        EXPECT_FALSE(parse_state(text, problem).has_value()) << text;
        EXPECT_FALSE(problem.empty());
    }
}

TEST(PersistedState, AppliesOnlyWhatStillFits)
{
    DeviceSet devices = parse_config(demo_config_text(), "demo").devices;
    PersistedState state;
    state[devices[0].serial].name = "Renamed";
    state[devices[0].serial].interfaces[0].mode = 0x0282;       // fixed 100M leader: fits T1
    state[devices[0].serial].interfaces[4].mode = 0x0282;       // 100M on a T1S: skipped
    state[devices[0].serial].interfaces[200].name = "gone";     // no such interface: skipped
    state[devices[1].serial].name = std::string(64, 'x');      // too long: skipped
    const std::string before = devices[1].name;
    const uint16_t t1s_before = devices[0].interfaces[4].configured_mode;
    apply_state(devices, state);
    EXPECT_EQ(devices[0].name, "Renamed");
    EXPECT_EQ(devices[0].interfaces[0].configured_mode, 0x0282);
    EXPECT_EQ(devices[0].interfaces[4].configured_mode, t1s_before);
    EXPECT_EQ(devices[1].name, before);
}

using StateStoreTest = StateFolder;

TEST_F(StateStoreTest, MissingFileIsAnEmptyStateAndWritesLeaveNoTemporaries)
{
    StateStore store((folder / "sub" / "state.toml").string());
    std::string error;
    ASSERT_TRUE(store.load(error)) << error;
    EXPECT_TRUE(store.state().empty());
    ASSERT_TRUE(store.replace(sample_state(), error)) << error;
    EXPECT_EQ(entries(), (std::vector<std::string>{"state.toml", "sub"}));

    StateStore again(store.path());
    ASSERT_TRUE(again.load(error)) << error;
    EXPECT_EQ(again.state(), sample_state());
}

TEST_F(StateStoreTest, CorruptFileIsSetAsideNotOverwritten)
{
    const fs::path path = folder / "state.toml";
    std::ofstream(path) << "format = 1\n[[device]\n";  // broken TOML
    StateStore store(path.string());
    std::string error;
    ASSERT_TRUE(store.load(error)) << error;
    EXPECT_TRUE(store.state().empty());
    const auto names = entries();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("state.toml.corrupt-")) << names[0];
    EXPECT_EQ(read(folder / names[0]), "format = 1\n[[device]\n");
}

TEST_F(StateStoreTest, FailedWriteKeepsTheOldState)
{
    const fs::path sub = folder / "locked";
    StateStore store((sub / "state.toml").string());
    std::string error;
    ASSERT_TRUE(store.load(error)) << error;
    ASSERT_TRUE(store.replace(sample_state(), error)) << error;
    // A folder that cannot take the temporary file (also for root: it is gone).
    fs::remove_all(sub);
    EXPECT_FALSE(store.replace(PersistedState{}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store.state(), sample_state());
}
