/*
 * Makes transliterated foreign names by joining syllables from three fixed lists: an opening, a
 * drawn number of middles, and an ending. All randomness comes from the caller's random_source, so
 * the same source state gives the same name, and each call advances the source. Full names reuse
 * the opening and ending lists to make a two-syllable given name.
 */
#include "matchday/people_names.hpp"

#include <array>
#include <string_view>

namespace gscope::standin {

namespace {

constexpr std::array<std::string_view, 36> openings{
    "阿", "巴", "贝", "博", "达", "德", "迪", "多", "费", "加", "戈", "哈",
    "赫", "卡", "科", "拉", "雷", "里", "罗", "马", "米", "莫", "纳", "尼",
    "诺", "佩", "皮", "萨", "塞", "桑", "斯", "塔", "特", "托", "瓦", "维"};
constexpr std::array<std::string_view, 12> middles{"尔", "德", "里", "洛", "伊", "西",
                                                   "内", "格", "兰", "蒙", "纳", "巴"};
constexpr std::array<std::string_view, 14> endings{"斯", "诺", "托", "奇", "克", "森", "曼",
                                                   "尼", "多", "兹", "夫", "亚", "尔", "罗"};

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& list, random_source& random) {
  // Picks an element by reducing the source's next value modulo the list length.
  return list[random.next() % N];
}

}  // namespace

std::string transliterated_surname(random_source& random) {
  std::string name(pick(openings, random));
  // The number of middle syllables comes from between(0, 2).
  int middle_count = random.between(0, 2);
  for (int i = 0; i < middle_count; ++i) name += pick(middles, random);
  name += pick(endings, random);
  return name;
}

std::string transliterated_full_name(random_source& random) {
  std::string given(pick(openings, random));
  given += pick(endings, random);
  // The given name is drawn before the surname, so swapping these draws would change every name a
  // seed produces.
  return given + "·" + transliterated_surname(random);
}

}  // namespace gscope::standin
