/*
 * Builds the Chinese clinic texts and personal details for generated records by drawing fragments
 * at random from constant word lists and joining them. makeSampleTexts prepares whole pools ahead
 * of time: small composing functions each make one text, pool repeats one of them, and a few short
 * lists are handed over as they are. The remaining public functions make one name, number or word
 * per call. They all draw from the Random the caller passes in and so advance one shared state,
 * which means that adding, removing or reordering a draw can change the values that follow.
 */
#include "SampleTexts.h"

#include <algorithm>

namespace qarn::bench {
namespace {

using Words = std::vector<std::string>;

// The order matters: randomName splits this list at its midpoint and favours the front, so a
// common surname belongs among the first 51 of the 103 entries and a rare one behind them.
const Words surnames{"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐",   "孙",   "马",  "朱", "胡",
                     "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许",   "韩",   "冯",  "邓", "曹",
                     "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "余",   "杜",   "叶",  "程", "苏",
                     "魏", "吕", "丁", "任", "沈", "姚", "卢", "姜", "崔", "钟", "谭",   "陆",   "汪",  "范", "金",
                     "石", "廖", "贾", "夏", "韦", "付", "方", "白", "邹", "孟", "熊",   "秦",   "邱",  "江", "尹",
                     "薛", "闫", "段", "雷", "侯", "龙", "史", "陶", "黎", "贺", "顾",   "毛",   "郝",  "龚", "邵",
                     "万", "钱", "严", "覃", "武", "戴", "莫", "孔", "向", "汤", "欧阳", "司马", "诸葛"};
// The first surnames are far more common; picking from the front half of the list twice as often
// gives the skew a clinic sees.
const Words givenCharacters{
    "伟", "芳", "娜", "秀", "英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明",
    "超", "兰", "霞", "平", "刚", "桂", "华", "建", "国", "文", "辉", "玉", "红", "梅", "鹏", "飞", "斌", "波",
    "宇", "浩", "凯", "健", "俊", "帆", "帅", "旭", "宁", "龙", "林", "欢", "佳", "阳", "婷", "雪", "慧", "琳",
    "晶", "倩", "颖", "露", "瑶", "怡", "婧", "雯", "璐", "思", "子", "涵", "欣", "梓", "萱", "轩", "泽", "晨",
    "博", "睿", "嘉", "一", "诺", "铭", "昊", "天", "志", "永", "海", "春", "秋", "冬", "松", "云", "德", "福",
    "荣", "昌", "成", "光", "新", "金", "宝", "淑", "珍", "凤", "翠", "琴", "素", "兴", "利", "全", "胜", "安"};
// Random::pick is uniform, so repeating an entry is what gives it weight: 17 of the 22 entries are
// 汉族, about 77 percent of the draws.
const Words nations{"汉族", "汉族", "汉族", "汉族", "汉族", "汉族", "汉族", "汉族", "汉族",   "汉族", "汉族",
                    "汉族", "汉族", "汉族", "汉族", "汉族", "汉族", "回族", "满族", "蒙古族", "壮族", "藏族"};
const Words occupations{"职员", "工人",   "农民", "教师", "医生",   "护士",     "司机", "个体经营", "退休", "学生",
                        "会计", "程序员", "销售", "厨师", "公务员", "自由职业", "无业", "工程师",   "律师", "快递员"};
const Words provinces{"北京市",       "上海市",       "天津市",       "重庆市",       "河北省石家庄市",
                      "山东省济南市", "山东省青岛市", "河南省郑州市", "江苏省南京市", "江苏省苏州市",
                      "浙江省杭州市", "广东省广州市", "广东省深圳市", "湖北省武汉市", "湖南省长沙市",
                      "四川省成都市", "陕西省西安市", "辽宁省沈阳市", "吉林省长春市", "黑龙江省哈尔滨市",
                      "福建省厦门市", "安徽省合肥市"};
const Words districts{"朝阳区", "海淀区", "和平区", "新华区", "长安区", "历下区", "市南区", "金水区", "鼓楼区",
                      "姑苏区", "西湖区", "天河区", "南山区", "江汉区", "岳麓区", "武侯区", "雁塔区", "沈河区"};
const Words roads{"人民路", "解放路", "建设路", "中山路", "和平街", "胜利大街", "文化路", "幸福里", "光明路",
                  "学府路", "新华街", "育才路", "滨河路", "东风路", "青年大街", "朝阳路", "工农路", "红旗街"};
const Words communities{"阳光小区", "幸福家园", "锦绣花园", "金色家园", "和谐苑", "翠湖天地", "世纪花城",
                        "书香门第", "东方明珠", "绿景新城", "盛世华庭", "丽景湾", "碧水蓝天", "康乐小区"};

const Words bodyParts{"腰部",     "颈部",     "颈肩部", "右肩部", "左肩部", "右膝关节", "左膝关节", "腰骶部", "背部",
                      "右踝关节", "左腕关节", "头部",   "胃脘部", "右髋部", "左肘部",   "胸胁部",   "下腹部"};
const Words symptoms{"疼痛", "酸痛", "胀痛", "刺痛", "麻木", "活动受限", "僵硬", "隐痛", "酸胀不适", "反复疼痛"};
const Words durations{"1天", "2天", "3天", "5天", "1周", "2周", "半月", "1月", "3月", "半年", "1年", "3年", "10余年"};
const Words accompaniments{"伴右下肢放射痛", "伴左下肢麻木", "伴头晕", "伴右上肢麻木", "伴活动受限", "伴恶心",
                           "伴乏力",         "伴夜间痛甚",   "伴晨僵", "伴弹响",       "伴纳差"};
const Words causes{"久坐后",           "弯腰搬重物后", "受凉后",     "劳累后", "长期伏案工作后",
                   "运动时不慎扭伤后", "无明显诱因",   "睡姿不当后", "外伤后", "情志不畅后"};
// Each entry is a complete sentence with its own full stop, as are those of generalStates, because
// presentIllness appends them without adding punctuation.
const Words courses{"休息后稍缓解，劳累后加重。",        "曾自行贴敷膏药，效果不佳。",
                    "于外院行理疗，症状反复。",          "未予系统治疗。",
                    "口服止痛药后可缓解，停药后复发。",  "近日症状加重，影响睡眠。",
                    "晨起时明显，活动后减轻。",          "遇寒加重，得温则舒。",
                    "坐立、行走时加重，卧床休息后减轻。"};
const Words generalStates{"患者神清，精神可，饮食睡眠尚可，二便调。", "纳可，眠差，二便正常。",
                          "精神欠佳，食欲减退，大便偏干。", "饮食正常，夜寐欠安，小便调。"};
// Entries carry no closing full stop: physicalExam puts commas between them and one full stop at
// the end.
const Words examFindings{
    "腰椎生理曲度变直",   "L4/5棘突旁压痛（+）",          "直腿抬高试验右侧60°（+）", "颈椎活动度前屈30°，后伸20°",
    "臂丛牵拉试验（+）",  "椎间孔挤压试验（-）",          "肩关节外展受限",           "浮髌试验（-）",
    "麦氏征（-）",        "局部皮温正常，无红肿",         "舌淡红，苔薄白，脉弦",     "舌暗红，苔白腻，脉滑",
    "舌淡，苔薄，脉沉细", "腹软，上腹部轻压痛，无反跳痛", "双下肢肌力5级，感觉正常",  "四字试验（-）"};
const Words pastHistories{"既往体健。",
                          "否认高血压、糖尿病病史。",
                          "既往高血压病史5年，规律服药。",
                          "否认药物过敏史。",
                          "有腰椎间盘突出症病史。",
                          "否认手术外伤史。",
                          "青霉素过敏。",
                          "既往慢性胃炎病史。",
                          "2型糖尿病病史3年。",
                          "否认肝炎、结核等传染病史。"};
const Words diagnoses{"腰椎间盘突出症", "颈椎病（神经根型）", "颈椎病（颈型）",
                      "肩周炎",         "膝骨关节炎",         "腰肌劳损",
                      "急性腰扭伤",     "慢性胃炎",           "失眠",
                      "头痛",           "踝关节扭伤",         "网球肘",
                      "腱鞘炎",         "梨状肌综合征",       "第三腰椎横突综合征",
                      "落枕",           "功能性消化不良",     "感冒"};
const Words principles{"舒筋通络，活血止痛。", "温经散寒，通络止痛。", "理气和胃，消食导滞。",
                       "活血化瘀，消肿止痛。", "补益肝肾，强筋健骨。", "疏风散寒，解肌止痛。",
                       "养心安神。",           "松解粘连，滑利关节。", "健脾益气，和胃降逆。"};
const Words manipulations{"滚法", "揉法",   "按法", "拿法",       "推法", "弹拨法", "点穴",
                          "扳法", "拔伸法", "擦法", "一指禅推法", "摇法", "抖法",   "拍法"};
const Words acupoints{"肾俞",   "大肠俞", "委中", "环跳", "阿是穴", "风池", "肩井",   "天宗", "曲池", "合谷",
                      "足三里", "阳陵泉", "内关", "中脘", "百会",   "太阳", "腰阳关", "承山", "昆仑"};
const Words herbs{"黄芪30g", "当归10g", "川芎10g",   "白芍15g", "熟地黄15g", "桃仁10g",   "红花6g",    "杜仲15g",
                  "牛膝15g", "独活10g", "桑寄生15g", "秦艽10g", "防风10g",   "甘草6g",    "茯苓15g",   "白术10g",
                  "陈皮6g",  "半夏9g",  "柴胡10g",   "葛根20g", "羌活10g",   "鸡血藤30g", "威灵仙15g", "延胡索10g"};
const Words notes{"",
                  "",
                  "",
                  "",
                  "",
                  "嘱注意休息，避免久坐。",
                  "嘱腰背肌功能锻炼。",
                  "复诊。",
                  "嘱避风寒。",
                  "疗效明显，继续原方案。",
                  "建议行腰椎MRI检查。"};
const Words remarks{"", "", "", "", "", "", "", "医保", "自费", "复诊", "预约下次治疗", "家属陪同"};

// Distinct words, as a doctor would list them.
std::string join(Random& random, const Words& words, int count, const std::string& separator) {
    std::vector<std::size_t> chosen;
    // Draws again when an index is already taken, so the number of draws varies. The second
    // condition ends the loop once every word is used; without it, a count above the size of the
    // list would never finish. The linear search is cheap because the callers here ask for at most
    // ten words.
    while (chosen.size() < static_cast<std::size_t>(count) && chosen.size() < words.size()) {
        const std::size_t at = random.next() % words.size();
        if (std::find(chosen.begin(), chosen.end(), at) == chosen.end()) chosen.push_back(at);
    }
    std::string text;
    // Keeps the order in which the words were drawn, not that of the list.
    for (std::size_t at : chosen) {
        if (!text.empty()) text += separator;
        text += words[at];
    }
    return text;
}

// Body part, symptom and duration are always present, as in 腰部 + 疼痛 + 3天 = 腰部疼痛3天. The
// accompanying symptom and the worsening are decided independently, so a text may have both,
// either or neither.
std::string chiefComplaint(Random& random) {
    std::string text = random.pick(bodyParts) + random.pick(symptoms) + random.pick(durations);
    if (random.chance(50)) text += "，" + random.pick(accompaniments);
    if (random.chance(30)) text += "，加重" + random.pick(durations);
    return text;
}

// Follows the order of a written history: onset and cause, complaint, course, sometimes the reason
// for the visit, and the general state last. The body part is drawn afresh here, so it is not tied
// to the one in any chief complaint.
std::string presentIllness(Random& random) {
    std::string text = "患者" + random.pick(durations) + "前" + random.pick(causes) + "出现" + random.pick(bodyParts) +
                       random.pick(symptoms) + "，" + random.pick(accompaniments) + "。" + random.pick(courses);
    if (random.chance(60)) text += random.pick(courses);
    if (random.chance(40)) text += "今为求进一步治疗来我处就诊。";
    text += random.pick(generalStates);
    return text;
}

std::string physicalExam(Random& random) {
    return join(random, examFindings, static_cast<int>(random.between(2, 4)), "，") + "。";
}

// About 60 percent are manual therapy with techniques, points and a session length; the rest are
// herbal decoctions of 5 to 10 herbs for 3 to 14 days. The herb entries already include their
// doses, so only the number of daily portions is added.
std::string prescription(Random& random) {
    if (random.chance(60)) {
        return "推拿治疗：采用" + join(random, manipulations, static_cast<int>(random.between(2, 4)), "、") + "，点按" +
               join(random, acupoints, static_cast<int>(random.between(2, 5)), "、") + "等穴位，每次" +
               std::to_string(random.between(2, 6) * 5) + "分钟，每日1次。";
    }
    return join(random, herbs, static_cast<int>(random.between(5, 10)), " ") + "，水煎服，日1剂，共" +
           std::to_string(random.between(3, 14)) + "剂。";
}

std::string address(Random& random) {
    return random.pick(provinces) + random.pick(districts) + random.pick(roads) +
           std::to_string(random.between(1, 999)) + "号" + random.pick(communities) +
           std::to_string(random.between(1, 30)) + "号楼" + std::to_string(random.between(1, 6)) + "单元" +
           std::to_string(random.between(101, 2806)) + "室";
}

// Calls make once per entry, with the generator passed by reference so that each text continues
// the sequence instead of repeating the first. Equal texts may still occur and are kept. Make can
// be a function or a lambda, as long as it takes a Random& and returns a string.
template <typename Make>
std::vector<std::string> pool(Random& random, std::size_t size, Make make) {
    std::vector<std::string> texts;
    texts.reserve(size);
    for (std::size_t i = 0; i < size; ++i) texts.push_back(make(random));
    return texts;
}

}  // namespace

// poolSize must be at least 1 if the caller is to use Random::pick on the pools, since pick takes
// a remainder by the size. A different poolSize also changes how much of the sequence is used up,
// and with it the later pools and whatever the caller draws next. The pools are filled separately,
// so equal positions in two of them have no connection.
SampleTexts makeSampleTexts(Random& random, std::size_t poolSize) {
    SampleTexts texts;
    texts.chiefComplaints = pool(random, poolSize, chiefComplaint);
    texts.presentIllnesses = pool(random, poolSize, presentIllness);
    texts.physicalExams = pool(random, poolSize, physicalExam);
    texts.pastHistories = pool(random, poolSize, [](Random& r) { return join(r, pastHistories, 2, ""); });
    // Copied whole and without any draw, so this list, like the principles, notes and remarks,
    // keeps its own length whatever poolSize is.
    texts.diagnoses = diagnoses;
    texts.treatmentPrinciples = principles;
    texts.prescriptions = pool(random, poolSize, prescription);
    texts.doctorNotes = notes;
    texts.remarks = remarks;
    texts.addresses = pool(random, poolSize, address);
    return texts;
}

std::string randomName(Random& random) {
    const std::size_t half = surnames.size() / 2;
    // Seventy percent of the draws are limited to the front half, and the other thirty cover the
    // whole list and can land there too: 0.7 + 0.3 * 51 / 103 puts about 85 percent of the names
    // in the front half.
    const std::size_t at = random.chance(70) ? random.next() % half : random.next() % surnames.size();
    std::string name = surnames[at];
    name += random.pick(givenCharacters);
    // The second character is drawn independently, so it can repeat the first, as in 芳芳.
    if (random.chance(75)) name += random.pick(givenCharacters);
    return name;
}

std::string randomPhone(Random& random) {
    static const char second[] = {'3', '5', '7', '8', '9'};
    std::string phone = "1";
    // sizeof gives the number of choices, 5, only because the elements are single chars and the
    // braces add no terminating zero.
    phone += second[random.next() % sizeof second];
    for (int i = 0; i < 9; ++i) phone += static_cast<char>('0' + random.next() % 10);
    return phone;
}

// Six region digits, four of the year, four of month and day and three of sequence make the 17
// digits that the check character is computed from. birthYear must therefore have four digits. The
// region is any number in the range, not one looked up in a list of codes.
std::string randomIdCard(Random& random, int birthYear) {
    std::string id = std::to_string(random.between(110101, 659001));
    id += std::to_string(birthYear);
    const auto twoDigits = [](std::int64_t value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    // Days stop at 28 so that the date exists in every month, February included. The padding keeps
    // the fields at fixed width: 3 becomes 03.
    id += twoDigits(random.between(1, 12)) + twoDigits(random.between(1, 28));
    for (int i = 0; i < 3; ++i) id += static_cast<char>('0' + random.next() % 10);
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (id[static_cast<std::size_t>(i)] - '0') * weights[i];
    // The remainder, 0 to 10, is the position in checks: a weighted sum of 106 leaves 7 and gives
    // '5', while a remainder of 2 gives 'X'.
    id += checks[sum % 11];
    return id;
}

// Returns a reference into the constant list, which costs no copy and stays valid until the
// program's static objects are destroyed.
const std::string& randomNation(Random& random) {
    return random.pick(nations);
}

const std::string& randomOccupation(Random& random) {
    return random.pick(occupations);
}

}  // namespace qarn::bench
