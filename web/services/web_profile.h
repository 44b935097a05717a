#pragma once
// The web build's profile: values the page sets (from its address), read by GetProfileIntA.
#include <string>

void SetWebProfileValue(const std::string& section, const std::string& key, const std::string& value);
