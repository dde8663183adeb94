/*
 * Turns the text of a repeat rule into a RepeatRule and back into one canonical text. Parsing
 * swaps a preset word for its long form, cuts the text at each ";" and has every value decoded
 * into the rule; rules that span several fields wait until the end, since keys may come in any
 * order. Formatting writes the fields in a fixed order, leaves out an interval of 1 and swaps a
 * long form back for its preset word, so different spellings of a rule end up as the same text.
 * The lookup tables tie names to numbers by position and serve both directions.
 */
#include "vantle/rules/repeat_rule.hpp"

#include "vantle/rules/calendar.hpp"
#include "vantle/rules/text.hpp"

#include <algorithm>
#include <array>

namespace vantle::rules {
namespace {

std::string to_upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

struct Preset {
    std::string_view word;
    std::string_view rule;
};

// Each rule must be spelled exactly as format_repeat_rule writes it, because the formatter
// compares whole strings to find the word again. The words match in lower case only.
constexpr std::array<Preset, 6> kPresets{{
    {"daily", "FREQ=DAILY"},
    {"weekdays", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"},
    {"weekly", "FREQ=WEEKLY"},
    {"biweekly", "FREQ=WEEKLY;INTERVAL=2"},
    {"monthly", "FREQ=MONTHLY"},
    {"yearly", "FREQ=YEARLY"},
}};

// The position is the weekday number, Monday 0 to Sunday 6, as in RepeatRule::byday.
constexpr std::array<std::string_view, 7> kWeekdayCodes{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Same order as the Freq enumerators; the casts between position and enumerator depend on it.
constexpr std::array<std::string_view, 4> kFreqNames{"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};

std::string_view freq_name(Freq f) {
    return kFreqNames[static_cast<std::size_t>(f)];
}

// INTERVAL and COUNT: a decimal integer 1 to 999 with an optional leading "+"; leading zeros are allowed.
std::optional<int> parse_small_count(std::string_view s) {
    if (s.starts_with('+')) {
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : s) {
        if (!calendar::is_digit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checked after every digit, so the value never passes 9999 and a long run of digits
        // cannot overflow.
        if (value > 999) {
            return std::nullopt;
        }
    }
    if (value < 1) {
        return std::nullopt;
    }
    return value;
}

// Collects the days as flags, which sorts them and drops duplicates: "fr,MO,FR" gives {0, 4}. An
// empty item, as in "MO,", matches no code and refuses the whole list.
std::optional<std::vector<int>> parse_byday(std::string_view s) {
    std::array<bool, 7> days{};
    while (true) {
        const std::size_t comma = s.find(',');
        const std::string code = to_upper_ascii(text::trim(s.substr(0, comma), text::Blanks::WhiteSpace));
        const auto found = std::ranges::find(kWeekdayCodes, code);
        if (found == kWeekdayCodes.end()) {
            return std::nullopt;
        }
        days[static_cast<std::size_t>(found - kWeekdayCodes.begin())] = true;
        if (comma == std::string_view::npos) {
            break;
        }
        s.remove_prefix(comma + 1);
    }
    std::vector<int> out;
    for (int d = 0; d < 7; ++d) {
        if (days[static_cast<std::size_t>(d)]) {
            out.push_back(d);
        }
    }
    return out;
}

// Same order as kKeyNames, since the parser casts a position there to a Key.
enum class Key { Freq, Interval, ByDay, Until, Count, At, Tz };
constexpr std::array<std::string_view, 7> kKeyNames{"FREQ",  "INTERVAL", "BYDAY", "UNTIL",
                                                    "COUNT", "AT",       "TZ"};

// Decodes one KEY=VALUE value into the rule; false when the value does not decode.
bool apply_value(RepeatRule& rule, Key key, std::string_view value) {
    switch (key) {
    case Key::Freq: {
        const auto found = std::ranges::find(kFreqNames, to_upper_ascii(value));
        if (found == kFreqNames.end()) {
            return false;
        }
        rule.freq = static_cast<Freq>(found - kFreqNames.begin());
        return true;
    }
    case Key::Interval:
    case Key::Count: {
        const auto n = parse_small_count(value);
        if (!n) {
            return false;
        }
        if (key == Key::Interval) {
            rule.interval = *n;
        } else {
            rule.count = n;
        }
        return true;
    }
    case Key::ByDay: {
        auto days = parse_byday(value);
        if (!days) {
            return false;
        }
        rule.byday = std::move(*days);
        return true;
    }
    case Key::Until:
        if (!calendar::parse_date(value)) {
            return false;
        }
        // The check admits only the exact YYYY-MM-DD form, so due dates can be compared with this
        // as text.
        rule.until = std::string(value);
        return true;
    case Key::At:
        if (!calendar::parse_time_of_day(value)) {
            return false;
        }
        rule.at = std::string(value);
        return true;
    case Key::Tz:
        rule.tz = std::string(value);
        return true;
    }
    return false;
}

} // namespace

std::optional<RepeatRule> parse_repeat_rule(std::string_view text) {
    std::string_view body = text::trim(text, text::Blanks::WhiteSpace);
    for (const Preset& preset : kPresets) {
        if (body == preset.word) {
            body = preset.rule;
            break;
        }
    }

    RepeatRule rule;
    std::array<bool, kKeyNames.size()> seen{};
    while (true) {
        const std::size_t semicolon = body.find(';');
        const std::string_view piece = body.substr(0, semicolon);
        const std::size_t equals = piece.find('=');
        // An empty piece (say after a trailing ";") has no "=" either.
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string key_name =
            to_upper_ascii(text::trim(piece.substr(0, equals), text::Blanks::WhiteSpace));
        // The cut is at the first "=", so a later one stays in the value.
        const std::string_view value = text::trim(piece.substr(equals + 1), text::Blanks::WhiteSpace);
        const auto found = std::ranges::find(kKeyNames, key_name);
        if (found == kKeyNames.end() || value.empty()) {
            return std::nullopt;
        }
        const auto index = static_cast<std::size_t>(found - kKeyNames.begin());
        // A repeated key refuses the whole rule instead of letting the last one win.
        if (seen[index] || !apply_value(rule, static_cast<Key>(index), value)) {
            return std::nullopt;
        }
        seen[index] = true;
        if (semicolon == std::string_view::npos) {
            break;
        }
        body.remove_prefix(semicolon + 1);
    }

    // The flag is needed because freq defaults to Daily, so the rule itself cannot show that FREQ
    // was absent.
    const bool has_freq = seen[static_cast<std::size_t>(Key::Freq)];
    if (!has_freq || (!rule.byday.empty() && rule.freq != Freq::Weekly) || (rule.tz && !rule.at)) {
        return std::nullopt;
    }
    return rule;
}

std::string format_repeat_rule(const RepeatRule& rule) {
    std::string out = "FREQ=";
    out += freq_name(rule.freq);
    if (rule.interval >= 2) {
        out += ";INTERVAL=" + std::to_string(rule.interval);
    }
    // Goes through flags again so that a rule built by hand, with days unsorted, repeated or out
    // of range, still gives canonical text.
    std::array<bool, 7> days{};
    for (int d : rule.byday) {
        if (d >= 0 && d < 7) {
            days[static_cast<std::size_t>(d)] = true;
        }
    }
    std::string codes;
    for (std::size_t d = 0; d < days.size(); ++d) {
        if (days[d]) {
            codes += codes.empty() ? "" : ",";
            codes += kWeekdayCodes[d];
        }
    }
    if (!codes.empty()) {
        out += ";BYDAY=" + codes;
    }
    if (rule.until) {
        out += ";UNTIL=" + *rule.until;
    }
    if (rule.count) {
        out += ";COUNT=" + std::to_string(*rule.count);
    }
    if (rule.at) {
        out += ";AT=" + *rule.at;
        if (rule.tz) {
            out += ";TZ=" + *rule.tz;
        }
    }
    // Only a complete match becomes a word: "FREQ=WEEKLY;INTERVAL=2" turns into "biweekly", but
    // with ";COUNT=5" added it stays in the long form.
    for (const Preset& preset : kPresets) {
        if (out == preset.rule) {
            return std::string(preset.word);
        }
    }
    return out;
}

} // namespace vantle::rules
