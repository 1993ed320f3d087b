#pragma once
#include <string>

#include "matchday/random_source.hpp"

namespace gscope::standin {

// A foreign surname written as the Chinese press transliterates it ("贝纳尔多").
std::string transliterated_surname(random_source& random);

// Given name and surname joined by the middle dot ("卡洛斯·贝纳尔多").
std::string transliterated_full_name(random_source& random);

}  // namespace gscope::standin
