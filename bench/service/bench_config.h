// Generated device sets for the benchmarks.
#pragma once

#include <string>

// `devices` devices of `interfaces` interfaces each, in the service's config
// format. Device d is named "Bench Unit ddd" with serial 5000000 + d;
// interface 0 is a T1 port, the rest cycle through every interface type.
std::string bench_config(int devices, int interfaces);
