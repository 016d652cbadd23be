// The demo set served without --config: example-config.toml, built in.
#pragma once

#include <string_view>

std::string_view demo_config_text();
