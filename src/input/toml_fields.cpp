/*
 * Reads typed values out of toml++ tables and turns each failure into one located message in the
 * TomlReading's err. A TomlTable pairs a table with its dotted path. Paths are extended with
 * KeyPath and IndexPath so messages name a key the way the file would write it. Every reader
 * returns false at the first problem. FailValue appends the offending value to the place. Real and
 * Integer also record each field's source place through NoteKey. OnlyKeys uses NearestWord and
 * WordList to suggest a close key or list the accepted keys.
 */
#include "input/toml_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace hamsim {

namespace {

// The empty key is not bare and is shown quoted.
bool IsBareKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                    (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Only the quote and the backslash are escaped, so a"b becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string ShortestDouble(double value) {
  char text[64];
  // std::to_chars without a format gives the shortest text that reads back to the same double.
  const auto result = std::to_chars(text, text + sizeof text, value);
  std::string out(text, result.ptr);
  // TOML writes a float with a point or an exponent.
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

// Supplies the "not ..." half of WrongType's "must be X, not Y".
const char* TypeWords(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "a list";
    case toml::node_type::string:
      return "text";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a decimal number";
    case toml::node_type::boolean:
      return "true or false";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
      return "a date or time";
    default:
      return "nothing";
  }
}

// Levenshtein distance of two short words.
std::size_t Distance(std::string_view a, std::string_view b) {
  // Keeps one row; diagonal carries the previous row's value at j-1. For example, "heigth" against
  // "height" gives 2.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string WordList(const std::vector<std::string>& words) {
  std::string list;
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Words are joined with commas and " or " before the last, e.g. "a", "b" or "c".
    if (k > 0) list += k + 1 == words.size() ? " or " : ", ";
    list += Quoted(words[k]);
  }
  return list;
}

bool WrongType(TomlReading& r, const toml::node& node, const std::string& path,
               const char* wanted) {
  return FailValue(r, node, path,
                   std::string("must be ") + wanted + ", not " +
                       TypeWords(node));
}

}  // namespace

std::string KeyPath(const std::string& parent, std::string_view key) {
  // A parent "walls" with key "my wall" gives walls."my wall".
  const std::string shown = IsBareKey(key) ? std::string(key) : Quoted(key);
  return parent.empty() ? shown : parent + "." + shown;
}

std::string IndexPath(const std::string& parent, std::size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

SourcePlace PlaceOf(const toml::node& node, const std::string& path) {
  const toml::source_position begin = node.source().begin;
  return SourcePlace{static_cast<int>(begin.line),
                     static_cast<int>(begin.column), path};
}

SourcePlace MissingPlace(const TomlTable& t, std::string_view key) {
  SourcePlace at = PlaceOf(*t.table, KeyPath(t.path, key));
  // A table whose source line is 0 is reported at 1:1.
  if (at.line == 0) at.line = at.column = 1;  // the root table
  return at;
}

std::string ValueText(const toml::node& node) {
  std::string text;
  if (const auto* s = node.as_string()) {
    text = Quoted(s->get());
  } else if (const auto* i = node.as_integer()) {
    text = std::to_string(i->get());
  } else if (const auto* f = node.as_floating_point()) {
    text = ShortestDouble(f->get());
  } else if (const auto* b = node.as_boolean()) {
    text = b->get() ? "true" : "false";
  } else if (const auto* a = node.as_array()) {
    text = "[";
    for (std::size_t k = 0; k < a->size(); ++k) {
      if (k > 0) text += ", ";
      text += ValueText(*a->get(k));
      // Stops adding items once the text passes 60 characters; the closing bracket is still
      // appended.
      if (text.size() > 60) break;
    }
    text += "]";
  } else if (node.is_table()) {
    text = "{...}";
  } else {
    text = "(a date or time)";
  }
  // Anything longer than 64 characters is cut to 60 characters plus " ...".
  if (text.size() > 64) text = text.substr(0, 60) + " ...";
  return text;
}

bool Fail(TomlReading& r, const SourcePlace& at, const std::string& problem) {
  *r.err = PlaceMessage(r.fileName, at, problem);
  return false;
}

bool FailValue(TomlReading& r, const toml::node& node, const std::string& path,
               const std::string& problem) {
  // The place's path carries the value, e.g. walls.a.area = -3.0.
  return Fail(r, PlaceOf(node, path + " = " + ValueText(node)), problem);
}

std::string NearestWord(std::string_view word,
                        const std::vector<std::string>& known) {
  std::string best;
  std::size_t bestDistance = 0;
  for (const std::string& k : known) {
    const std::size_t d = Distance(word, k);
    // On a tie, the earlier known word is kept.
    if (best.empty() || d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  // Near: a slip of a few letters, not a different word.
  const std::size_t allowed = std::max<std::size_t>(2, word.size() / 3);
  return bestDistance <= allowed ? best : "";
}

bool OnlyKeys(TomlReading& r, const TomlTable& t,
              std::initializer_list<std::string_view> known) {
  // Stops at the first unknown key in the table's iteration order.
  for (auto&& [key, value] : *t.table) {
    const std::string_view name = key.str();
    if (std::find(known.begin(), known.end(), name) != known.end()) continue;
    std::vector<std::string> words(known.begin(), known.end());
    const std::string nearest = NearestWord(name, words);
    const toml::source_position begin = key.source().begin;
    const SourcePlace at{static_cast<int>(begin.line),
                         static_cast<int>(begin.column),
                         KeyPath(t.path, name)};
    return Fail(r, at,
                nearest.empty()
                    ? "unknown key; the keys here are " + WordList(words)
                    : "unknown key; did you mean \"" + nearest + "\"?");
  }
  return true;
}

bool SubTable(TomlReading& r, const TomlTable& t, std::string_view key,
              bool required, TomlTable* sub) {
  // Cleared first, so an absent optional table leaves a null table with its path already set.
  sub->table = nullptr;
  sub->path = KeyPath(t.path, key);
  const toml::node* node = t.table->get(key);
  if (node == nullptr) {
    // An absent optional table returns true; an absent required one fails at the parent's place.
    return !required || Fail(r, MissingPlace(t, key), "missing; it is required");
  }
  if (!node->is_table()) return WrongType(r, *node, sub->path, "a table");
  sub->table = node->as_table();
  return true;
}

bool PlainName(TomlReading& r, const toml::node& at, const std::string& path,
               std::string_view name) {
  // Bytes below 0x20 and 0x7f are refused; bytes above 0x7f, as in UTF-8 letters, pass.
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
  return plain ||
         Fail(r, PlaceOf(at, path),
              "a name may not hold control characters (a line end, tab or "
              "escape); give it letters, digits, spaces and punctuation");
}

bool NamedTables(TomlReading& r, const TomlTable& t,
                 std::vector<std::pair<std::string, TomlTable>>* entries) {
  entries->clear();
  for (auto&& [key, value] : *t.table) {
    const std::string path = KeyPath(t.path, key.str());
    if (!PlainName(r, value, path, key.str())) return false;
    if (!value.is_table()) return WrongType(r, value, path, "a table");
    entries->push_back({std::string(key.str()), {value.as_table(), path}});
  }
  // toml++ keeps keys sorted; the file's order numbers things.
  std::stable_sort(entries->begin(), entries->end(),
                   [](const auto& a, const auto& b) {
                     // Orders by source line, then column; stable_sort keeps equal positions in
                     // their earlier order.
                     const auto pa = a.second.table->source().begin;
                     const auto pb = b.second.table->source().begin;
                     return pa.line != pb.line ? pa.line < pb.line
                                               : pa.column < pb.column;
                   });
  return true;
}

bool Number(TomlReading& r, const TomlTable& t, std::string_view key,
            bool required, double* value, bool* given) {
  // Stays false unless a number is accepted, so an absent optional key reads as not given.
  if (given != nullptr) *given = false;
  const toml::node* node = t.table->get(key);
  if (node == nullptr) {
    return !required || Fail(r, MissingPlace(t, key), "missing; it is required");
  }
  const std::string path = KeyPath(t.path, key);
  // Integers are widened to double, so an integer is accepted wherever a number is.
  if (const auto* i = node->as_integer()) {
    *value = static_cast<double>(i->get());
  } else if (const auto* f = node->as_floating_point()) {
    *value = f->get();
  } else {
    return WrongType(r, *node, path, "a number");
  }
  // Rejects infinities and NaN.
  if (!std::isfinite(*value)) {
    return FailValue(r, *node, path, "must be a finite number");
  }
  if (given != nullptr) *given = true;
  return true;
}

void NoteKey(TomlReading& r, const TomlTable& t, std::string_view key,
             const void* field) {
  const toml::node* node = t.table->get(key);
  NotePlace(*r.places, field,
            node != nullptr ? PlaceOf(*node, KeyPath(t.path, key))
                            : MissingPlace(t, key));
}

bool Real(TomlReading& r, const TomlTable& t, std::string_view key,
          bool required, float def, float* field) {
  // Number leaves the value untouched when the key is absent, so the default survives.
  double value = def;
  if (!Number(r, t, key, required, &value)) return false;
  // The limit stays below the largest float, so the cast cannot overflow.
  if (std::fabs(value) > 3.0e38) {
    return FailValue(r, *t.table->get(key), KeyPath(t.path, key),
                     "is too large for the program's numbers");
  }
  *field = static_cast<float>(value);
  // The place is recorded even for a defaulted key, using MissingPlace.
  NoteKey(r, t, key, field);
  return true;
}

bool Integer(TomlReading& r, const TomlTable& t, std::string_view key,
             bool required, long long def, int* field) {
  long long value = def;
  const toml::node* node = t.table->get(key);
  if (node == nullptr) {
    // An absent optional key falls through with the default.
    if (required) return Fail(r, MissingPlace(t, key), "missing; it is required");
  } else if (const auto* i = node->as_integer()) {
    value = i->get();
    // The accepted range is symmetric, so -2147483648 is refused as well.
    if (value < -2147483647LL || value > 2147483647LL) {
      return FailValue(r, *node, KeyPath(t.path, key), "is too large");
    }
  } else {
    return WrongType(r, *node, KeyPath(t.path, key), "an integer");
  }
  *field = static_cast<int>(value);
  NoteKey(r, t, key, field);
  return true;
}

bool Boolean(TomlReading& r, const TomlTable& t, std::string_view key,
             bool def, bool* value) {
  *value = def;
  const toml::node* node = t.table->get(key);
  // An absent key keeps the default already stored.
  if (node == nullptr) return true;
  if (const auto* b = node->as_boolean()) {
    *value = b->get();
    return true;
  }
  return WrongType(r, *node, KeyPath(t.path, key), "true or false");
}

bool Text(TomlReading& r, const TomlTable& t, std::string_view key,
          bool required, std::string* value, SourcePlace* at) {
  const toml::node* node = t.table->get(key);
  if (node == nullptr) {
    return !required || Fail(r, MissingPlace(t, key), "missing; it is required");
  }
  const std::string path = KeyPath(t.path, key);
  const auto* s = node->as_string();
  if (s == nullptr) return WrongType(r, *node, path, "text in quotes");
  *value = s->get();
  // The returned place includes the value text, as in FailValue.
  if (at != nullptr) *at = PlaceOf(*node, path + " = " + ValueText(*node));
  return true;
}

bool Choice(TomlReading& r, const TomlTable& t, std::string_view key,
            bool required, const std::vector<std::string>& words, int def,
            int* value) {
  std::string word;
  if (!Text(r, t, key, required, &word)) return false;
  // Text also returns true for an absent optional key, so absence is checked separately here.
  if (t.table->get(key) == nullptr) {
    *value = def;
    return true;
  }
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Empty words hold index positions but can never match. With {"", "wall", "roof"}, "roof"
    // gives 2.
    if (!words[k].empty() && words[k] == word) {
      *value = static_cast<int>(k);
      return true;
    }
  }
  std::vector<std::string> offered;
  for (const std::string& w : words) {
    if (!w.empty()) offered.push_back(w);
  }
  return FailValue(r, *t.table->get(key), KeyPath(t.path, key),
                   "must be one of " + WordList(offered));
}

bool Numbers(TomlReading& r, const toml::node& node, const std::string& path,
             std::size_t count, std::vector<double>* values) {
  const auto* a = node.as_array();
  const std::string wanted =
      "a list of " + std::to_string(count) + " numbers";
  if (a == nullptr) return WrongType(r, node, path, wanted.c_str());
  if (a->size() != count) {
    return FailValue(r, node, path,
                     "must be " + wanted + ", not " +
                         std::to_string(a->size()));
  }
  // Zero-filled before the items are read, so a failure leaves the list partly filled.
  values->assign(count, 0.0);
  for (std::size_t k = 0; k < count; ++k) {
    const toml::node& item = *a->get(k);
    const std::string itemPath = IndexPath(path, k);
    if (const auto* i = item.as_integer()) {
      (*values)[k] = static_cast<double>(i->get());
    } else if (const auto* f = item.as_floating_point()) {
      (*values)[k] = f->get();
    } else {
      return WrongType(r, item, itemPath, "a number");
    }
    // Written as !(x <= limit) so that NaN, which compares false, is also refused.
    if (!(std::fabs((*values)[k]) <= 3.0e38)) {
      return FailValue(r, item, itemPath, "must be a finite number");
    }
  }
  return true;
}

}  // namespace hamsim
