#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::bench {

// A small fast generator (splitmix64): the data must be the same for the same seed on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in low .. high, both included.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(next() % items.size())];
    }

private:
    std::uint64_t state_;
};

// Pools of UTF-8 texts a clinic would type, composed once from fragments, so that each
// generated record only picks from them.
struct SampleTexts {
    std::vector<std::string> chiefComplaints;
    std::vector<std::string> presentIllnesses;
    std::vector<std::string> physicalExams;
    std::vector<std::string> pastHistories;
    std::vector<std::string> diagnoses;
    std::vector<std::string> treatmentPrinciples;
    std::vector<std::string> prescriptions;
    std::vector<std::string> doctorNotes;
    std::vector<std::string> remarks;
    std::vector<std::string> addresses;
};

SampleTexts makeSampleTexts(Random& random, std::size_t poolSize);

// A common Chinese name: weighted surname and one or two given-name characters.
std::string randomName(Random& random);
// An eleven-digit mobile number.
std::string randomPhone(Random& random);
// An eighteen-digit identity card number with its check digit, for the given year of birth.
std::string randomIdCard(Random& random, int birthYear);
const std::string& randomNation(Random& random);
const std::string& randomOccupation(Random& random);

}  // namespace qarn::bench
