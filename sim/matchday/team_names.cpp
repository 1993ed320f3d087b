/*
 * Turns a region into a list of invented club names by pairing its cities with club words, in
 * plain form and, for most clubs when asked, in Chinese. cities_of picks the region's city table,
 * fill puts a city into a club word's "{}", and make_team_names deals the cities out in shuffled
 * passes, giving each city a club word it has not used yet. Every choice comes from the caller's
 * random_source, so the same generator state gives the same names, and the numbers taken here
 * shift whatever the caller draws next.
 */
#include "matchday/team_names.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace gscope::standin {

namespace {

// A city's name in plain text and in Chinese; both forms of a club are filled from the same entry,
// so they always name the same city.
struct city {
  std::string_view plain;
  std::string_view zh;
};

// Club words; "{}" is the city.
struct club_word {
  // Both forms need a "{}", since fill hands the position it finds straight to replace; the
  // position may differ between the forms, as in "Real {}" against "皇家{}".
  std::string_view plain;
  std::string_view zh;
};

// Ten words, so one city can carry at most ten clubs, because make_team_names keeps each city's
// words distinct. "FC {}" has the bare city as its Chinese form, so "FC Leeds" becomes "利兹".
constexpr std::array<club_word, 10> club_words{{
    {"{} United", "{}联"},
    {"{} City", "{}城"},
    {"FC {}", "{}"},
    {"{} Athletic", "{}竞技"},
    {"Sporting {}", "{}体育"},
    {"{} Rovers", "{}流浪者"},
    {"Real {}", "皇家{}"},
    {"Dynamo {}", "{}迪纳摩"},
    {"{} Wanderers", "{}漫游者"},
    {"Racing {}", "{}竞赛"},
}};

// One array per region; its length sets how many names one pass hands out. England's fourteen
// cities give fourteen names per pass and at most 140 in all.
constexpr city england[] = {
    {"Bristol", "布里斯托尔"}, {"Leeds", "利兹"},        {"York", "约克"},
    {"Norwich", "诺维奇"},     {"Derby", "德比"},        {"Coventry", "考文垂"},
    {"Reading", "雷丁"},       {"Plymouth", "普利茅斯"}, {"Preston", "普雷斯顿"},
    {"Hull", "赫尔"},          {"Stoke", "斯托克"},      {"Oxford", "牛津"},
    {"Cambridge", "剑桥"},     {"Luton", "卢顿"}};
constexpr city spain[] = {
    {"Valencia", "瓦伦西亚"},  {"Sevilla", "塞维利亚"}, {"Bilbao", "毕尔巴鄂"},
    {"Málaga", "马拉加"},      {"Granada", "格拉纳达"}, {"Zaragoza", "萨拉戈萨"},
    {"Cádiz", "加的斯"},       {"Vigo", "维戈"},        {"Gijón", "希洪"},
    {"Almería", "阿尔梅里亚"}, {"Elche", "埃尔切"},     {"Girona", "赫罗纳"}};
constexpr city italy[] = {{"Torino", "都灵"},      {"Genova", "热那亚"},   {"Bologna", "博洛尼亚"},
                          {"Firenze", "佛罗伦萨"}, {"Napoli", "那不勒斯"}, {"Verona", "维罗纳"},
                          {"Parma", "帕尔马"},     {"Udine", "乌迪内"},    {"Bergamo", "贝加莫"},
                          {"Lecce", "莱切"},       {"Como", "科莫"},       {"Empoli", "恩波利"}};
constexpr city germany[] = {
    {"Berlin", "柏林"},  {"Hamburg", "汉堡"},    {"Köln", "科隆"},          {"Bremen", "不来梅"},
    {"Mainz", "美因茨"}, {"Freiburg", "弗赖堡"}, {"Augsburg", "奥格斯堡"},  {"Bochum", "波鸿"},
    {"Kiel", "基尔"},    {"Leipzig", "莱比锡"},  {"Stuttgart", "斯图加特"}, {"Hannover", "汉诺威"}};
constexpr city france[] = {{"Lyon", "里昂"},       {"Marseille", "马赛"}, {"Nantes", "南特"},
                           {"Lille", "里尔"},      {"Rennes", "雷恩"},    {"Nice", "尼斯"},
                           {"Lens", "朗斯"},       {"Brest", "布雷斯特"}, {"Reims", "兰斯"},
                           {"Toulouse", "图卢兹"}, {"Metz", "梅斯"},      {"Angers", "昂热"}};
// A region without a single country: cities from several countries share one table.
constexpr city europe[] = {{"Wien", "维也纳"},       {"Praha", "布拉格"},
                           {"Zagreb", "萨格勒布"},   {"Beograd", "贝尔格莱德"},
                           {"Kyiv", "基辅"},         {"Warszawa", "华沙"},
                           {"Budapest", "布达佩斯"}, {"Bucureşti", "布加勒斯特"},
                           {"Sofia", "索菲亚"},      {"Athína", "雅典"},
                           {"Basel", "巴塞尔"},      {"Bern", "伯尔尼"},
                           {"Salzburg", "萨尔茨堡"}, {"Graz", "格拉茨"},
                           {"Plzeň", "比尔森"},      {"Kraków", "克拉科夫"},
                           {"Split", "斯普利特"},    {"Thessaloniki", "塞萨洛尼基"},
                           {"Limassol", "利马索尔"}, {"Baku", "巴库"}};
constexpr city netherlands[] = {{"Utrecht", "乌得勒支"}, {"Groningen", "格罗宁根"},
                                {"Zwolle", "兹沃勒"},    {"Breda", "布雷达"},
                                {"Tilburg", "蒂尔堡"},   {"Arnhem", "阿纳姆"},
                                {"Almelo", "阿尔梅洛"},  {"Heerenveen", "海伦芬"},
                                {"Nijmegen", "奈梅亨"},  {"Sittard", "锡塔德"}};
constexpr city portugal[] = {{"Porto", "波尔图"},       {"Braga", "布拉加"},
                             {"Guimarães", "吉马良斯"}, {"Coimbra", "科英布拉"},
                             {"Faro", "法鲁"},          {"Setúbal", "塞图巴尔"},
                             {"Funchal", "丰沙尔"},     {"Aveiro", "阿威罗"},
                             {"Estoril", "埃斯托里尔"}, {"Vizela", "维泽拉"}};
constexpr city brazil[] = {{"Recife", "累西腓"},     {"Salvador", "萨尔瓦多"},
                           {"Curitiba", "库里蒂巴"}, {"Fortaleza", "福塔雷萨"},
                           {"Belém", "贝伦"},        {"Goiânia", "戈亚尼亚"},
                           {"Campinas", "坎皮纳斯"}, {"Santos", "桑托斯"},
                           {"Manaus", "马瑙斯"},     {"Natal", "纳塔尔"}};
constexpr city argentina[] = {{"Rosario", "罗萨里奥"}, {"Córdoba", "科尔多瓦"},
                              {"Mendoza", "门多萨"},   {"La Plata", "拉普拉塔"},
                              {"Tucumán", "图库曼"},   {"Santa Fe", "圣菲"},
                              {"Salta", "萨尔塔"},     {"Lanús", "拉努斯"},
                              {"Quilmes", "基尔梅斯"}, {"Banfield", "班菲尔德"}};
constexpr city japan[] = {{"Sapporo", "札幌"},  {"Sendai", "仙台"},    {"Niigata", "新潟"},
                          {"Kobe", "神户"},     {"Hiroshima", "广岛"}, {"Fukuoka", "福冈"},
                          {"Nagoya", "名古屋"}, {"Kyoto", "京都"},     {"Shimizu", "清水"},
                          {"Kashima", "鹿岛"},  {"Osaka", "大阪"},     {"Yokohama", "横滨"}};
constexpr city korea[] = {{"Seoul", "首尔"},   {"Ulsan", "蔚山"}, {"Pohang", "浦项"},
                          {"Jeonbuk", "全北"}, {"Daegu", "大邱"}, {"Incheon", "仁川"},
                          {"Gwangju", "光州"}, {"Suwon", "水原"}, {"Jeju", "济州"},
                          {"Gangwon", "江原"}};
constexpr city usa[] = {
    {"Austin", "奥斯汀"},  {"Denver", "丹佛"},          {"Portland", "波特兰"},
    {"Seattle", "西雅图"}, {"Chicago", "芝加哥"},       {"Boston", "波士顿"},
    {"Houston", "休斯顿"}, {"Phoenix", "菲尼克斯"},     {"Nashville", "纳什维尔"},
    {"Orlando", "奥兰多"}, {"Charlotte", "夏洛特"},     {"Columbus", "哥伦布"},
    {"Tampa", "坦帕"},     {"Sacramento", "萨克拉门托"}};
constexpr city china[] = {{"Shanghai", "上海"}, {"Beijing", "北京"}, {"Shandong", "山东"},
                          {"Chengdu", "成都"},  {"Wuhan", "武汉"},   {"Tianjin", "天津"},
                          {"Dalian", "大连"},   {"Qingdao", "青岛"}, {"Changchun", "长春"},
                          {"Shenzhen", "深圳"}, {"Henan", "河南"},   {"Zhejiang", "浙江"},
                          {"Meizhou", "梅州"},  {"Nantong", "南通"}};
constexpr city sweden[] = {{"Malmö", "马尔默"},          {"Göteborg", "哥德堡"},
                           {"Norrköping", "北雪平"},     {"Kalmar", "卡尔马"},
                           {"Borås", "布罗斯"},          {"Sundsvall", "松兹瓦尔"},
                           {"Halmstad", "哈尔姆斯塔德"}, {"Värnamo", "韦尔纳穆"},
                           {"Degerfors", "代格福什"},    {"Uppsala", "乌普萨拉"}};
constexpr city norway[] = {{"Bergen", "卑尔根"},         {"Tromsø", "特罗姆瑟"},
                           {"Molde", "莫尔德"},          {"Bodø", "博德"},
                           {"Stavanger", "斯塔万格"},    {"Trondheim", "特隆赫姆"},
                           {"Sandefjord", "桑讷菲尤尔"}, {"Haugesund", "海于格松"},
                           {"Lillestrøm", "利勒斯特伦"}, {"Kristiansund", "克里斯蒂安松"}};
constexpr city denmark[] = {{"Aarhus", "奥胡斯"},  {"Odense", "欧登塞"}, {"Aalborg", "奥尔堡"},
                            {"Randers", "兰讷斯"}, {"Vejle", "瓦埃勒"},  {"Silkeborg", "锡尔克堡"},
                            {"Viborg", "维堡"},    {"Herning", "海宁"}};
constexpr city belgium[] = {{"Brugge", "布鲁日"},      {"Gent", "根特"},
                            {"Antwerpen", "安特卫普"}, {"Genk", "亨克"},
                            {"Charleroi", "沙勒罗瓦"}, {"Liège", "列日"},
                            {"Mechelen", "梅赫伦"},    {"Leuven", "鲁汶"},
                            {"Kortrijk", "科特赖克"},  {"Oostende", "奥斯坦德"}};
constexpr city turkey[] = {
    {"İzmir", "伊兹密尔"}, {"Ankara", "安卡拉"},       {"Trabzon", "特拉布宗"}, {"Konya", "科尼亚"},
    {"Kayseri", "开塞利"}, {"Antalya", "安塔利亚"},    {"Sivas", "锡瓦斯"},     {"Bursa", "布尔萨"},
    {"Samsun", "萨姆松"},  {"Gaziantep", "加济安泰普"}};
constexpr city scotland[] = {{"Aberdeen", "阿伯丁"},     {"Dundee", "邓迪"},
                             {"Perth", "珀斯"},          {"Kilmarnock", "基尔马诺克"},
                             {"Motherwell", "马瑟韦尔"}, {"Paisley", "佩斯利"},
                             {"Inverness", "因弗内斯"},  {"Livingston", "利文斯顿"}};
constexpr city australia[] = {{"Sydney", "悉尼"},        {"Melbourne", "墨尔本"},
                              {"Brisbane", "布里斯班"},  {"Adelaide", "阿德莱德"},
                              {"Newcastle", "纽卡斯尔"}, {"Wellington", "惠灵顿"},
                              {"Macarthur", "麦克阿瑟"}, {"Geelong", "吉朗"}};
constexpr city saudi[] = {{"Riyadh", "利雅得"}, {"Jeddah", "吉达"}, {"Dammam", "达曼"},
                          {"Abha", "艾卜哈"},   {"Taif", "塔伊夫"}, {"Buraidah", "布赖代"},
                          {"Khobar", "胡拜尔"}, {"Tabuk", "塔布克"}};
constexpr city egypt[] = {
    {"Cairo", "开罗"},   {"Alexandria", "亚历山大"}, {"Ismailia", "伊斯梅利亚"}, {"Suez", "苏伊士"},
    {"Aswan", "阿斯旺"}, {"Mansoura", "曼苏拉"},     {"Tanta", "坦塔"},          {"Giza", "吉萨"}};
constexpr city finland[] = {{"Helsinki", "赫尔辛基"}, {"Turku", "图尔库"},
                            {"Tampere", "坦佩雷"},    {"Oulu", "奥卢"},
                            {"Vaasa", "瓦萨"},        {"Kuopio", "库奥皮奥"},
                            {"Lahti", "拉赫蒂"},      {"Mariehamn", "玛丽港"}};
constexpr city india[] = {{"Mumbai", "孟买"},        {"Kolkata", "加尔各答"},
                          {"Goa", "果阿"},           {"Chennai", "金奈"},
                          {"Bengaluru", "班加罗尔"}, {"Kerala", "喀拉拉"},
                          {"Hyderabad", "海德拉巴"}, {"Odisha", "奥里萨"}};
constexpr city ireland[] = {{"Dublin", "都柏林"},     {"Cork", "科克"},
                            {"Galway", "戈尔韦"},     {"Sligo", "斯莱戈"},
                            {"Derry", "德里"},        {"Waterford", "沃特福德"},
                            {"Drogheda", "德罗赫达"}, {"Dundalk", "邓多克"}};

// Maps each region to its city table by a plain switch, so a new region needs a case here as well
// as a table above.
std::span<const city> cities_of(region where) {
  switch (where) {
    case region::england:
      return england;
    case region::spain:
      return spain;
    case region::italy:
      return italy;
    case region::germany:
      return germany;
    case region::france:
      return france;
    case region::europe:
      return europe;
    case region::netherlands:
      return netherlands;
    case region::portugal:
      return portugal;
    case region::brazil:
      return brazil;
    case region::argentina:
      return argentina;
    case region::japan:
      return japan;
    case region::korea:
      return korea;
    case region::usa:
      return usa;
    case region::china:
      return china;
    case region::sweden:
      return sweden;
    case region::norway:
      return norway;
    case region::denmark:
      return denmark;
    case region::belgium:
      return belgium;
    case region::turkey:
      return turkey;
    case region::scotland:
      return scotland;
    case region::australia:
      return australia;
    case region::saudi:
      return saudi;
    case region::egypt:
      return egypt;
    case region::finland:
      return finland;
    case region::india:
      return india;
    case region::ireland:
      return ireland;
  }
  // Reached only when `where` equals none of the listed cases; England's cities are then used.
  return england;
}

// Copies the pattern and swaps its first "{}" for the city: fill("{} United", "Bristol") gives
// "Bristol United", and fill("Real {}", "Valencia") gives "Real Valencia".
std::string fill(std::string_view pattern, std::string_view city_name) {
  std::string out(pattern);
  out.replace(out.find("{}"), 2, city_name);
  return out;
}

}  // namespace

// Builds the names in passes over the region's cities. Each pass reshuffles the city order and
// gives each city one club word it lacks, until `count` is reached, so every city has a club
// before any city gets a second. With fourteen cities and count 20, the first pass names all
// fourteen and the second names six of them again with a different word. A count of zero or less
// returns an empty list, since the loop never runs.
std::vector<team_name> make_team_names(region where, int count, bool with_i18n,
                                       random_source& random) {
  auto cities = cities_of(where);
  // Starts as 0..n-1; each pass shuffles the previous pass's order rather than a fresh identity.
  std::vector<std::size_t> order(cities.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Each pass gives every city one more club word, as cities with two clubs do.
  std::vector<std::vector<std::size_t>> used(cities.size());
  std::vector<team_name> names;
  while (static_cast<int>(names.size()) < count) {
    // Fisher–Yates: for i from n down to 2, slot i-1 swaps with a slot drawn from [0, i-1], so
    // every order can come out.
    for (std::size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[random.next() % i]);
    for (std::size_t c : order) {
      // Stops mid-pass once enough names exist; the rest of the shuffled cities get no club this
      // pass.
      if (static_cast<int>(names.size()) == count) break;
      std::size_t word;
      // Redraws until the word is new for this city. On a city's k-th club, k-1 of the ten words
      // are taken, so the expected number of draws is 10/(11-k): one on a first club and ten on a
      // tenth.
      do word = random.next() % club_words.size();
      while (std::find(used[c].begin(), used[c].end(), word) != used[c].end());
      // Recorded at once so this city can never draw the word again in a later pass.
      used[c].push_back(word);
      // i18n starts empty and stays so unless the Chinese form is chosen below.
      team_name name{fill(club_words[word].plain, cities[c].plain), ""};
      // About 92% of clubs get a Chinese name from the same word and city when translations are
      // asked for. The chance is drawn only when with_i18n holds, so the flag changes how many
      // numbers later draws see.
      if (with_i18n && random.chance(0.92)) name.i18n = fill(club_words[word].zh, cities[c].zh);
      names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace gscope::standin
