// The POSIX side of the platform layer where it depends on the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "startup/Generator.h"
#include "platform/PlatformPaths.h"

using namespace jostl;

namespace {

// Sets an environment variable for one scope; nullopt unsets it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    // The destructor restores the value saved by the constructor, so a variable that was unset
    // before the scope ends up unset again rather than empty.
    ~ScopedEnv() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) {
        // The last argument 1 lets setenv overwrite a value already there; a nullopt removes the
        // variable rather than setting it empty.
        if (value) setenv(name_, value->c_str(), 1);
        else unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(PosixPaths, TheInstructionScreenNamesTheFolderWhereTheSampleIs) {
    // folder is the text the instruction screen must name. A path under HOME is shortened with ~,
    // even when HOME ends in a slash or is the root. A relative XDG_CONFIG_HOME falls back to
    // ~/.config. The last row expects the variable's name in place of the path.
    struct Case { const char* home; std::optional<std::string> xdg; const char* folder; };
    const Case cases[] = {
        {"/home/ann", std::nullopt, "~/.config/jostl"},
        {"/home/ann/", std::nullopt, "~/.config/jostl"},
        {"/", std::nullopt, "~/.config/jostl"},
        {"/home/ann", "/home/ann/.config", "~/.config/jostl"},
        {"/home/ann", "/home/ann/cfg", "~/cfg/jostl"},
        {"/home/ann", "/home/anna/cfg", "/home/anna/cfg/jostl"},  // not under the home
        {"/home/ann", "cfg", "~/.config/jostl"},                   // relative: ignored, as reading does
        {"/home/ann", "/srv/configuration/of/ann", "XDG_CONFIG_HOME/jostl"},
    };
    for (const Case& c : cases) {
        // Both guards are destroyed at the end of each iteration, so every case starts from the
        // environment the test began with.
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        JokeSettings s;
        FillInstructionScreen(s, "Prank");
        EXPECT_EQ(s.Lines[4], std::string(28, ' ') + "[look for a sample file in " + c.folder + ", called JOSTL.INI]")
            << c.home << " " << c.xdg.value_or("(unset)");
    }
}
