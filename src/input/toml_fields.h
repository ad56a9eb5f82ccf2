#pragma once
// Typed reading of the tables of a TOML file, with the messages of the
// building file: every fault names the file, line and column and the key
// path, and says what was found and what is allowed.
//
// toml++ is used header-only and without exceptions; only the building
// file's own sources include this header.

#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "input/field_places.h"

namespace hamsim {

/// The reading of one file: where its messages go and its places.
struct TomlReading {
  std::string fileName;
  FieldPlaces* places = nullptr;
  std::string* err = nullptr;
};

/// A table and its key path ("" for the root).
struct TomlTable {
  const toml::table* table = nullptr;
  std::string path;
};

/// `parent.key`, the key quoted when it is not a bare TOML key.
std::string KeyPath(const std::string& parent, std::string_view key);
/// `parent[index]`.
std::string IndexPath(const std::string& parent, std::size_t index);

/// The place of a node.
SourcePlace PlaceOf(const toml::node& node, const std::string& path);
/// The place of a key that is missing from `t`: the table's own.
SourcePlace MissingPlace(const TomlTable& t, std::string_view key);

/// A value as TOML writes it, cut short when long.
std::string ValueText(const toml::node& node);

/// Fails the reading: *err = "<file>:<line>:<column>: <path>: <problem>".
bool Fail(TomlReading& r, const SourcePlace& at, const std::string& problem);
/// Fails on the value of `node`: "<path> = <value>: <problem>".
bool FailValue(TomlReading& r, const toml::node& node, const std::string& path,
               const std::string& problem);

/// Every key of `t` must be one of `known`; an unknown one fails, naming
/// the nearest known key.
bool OnlyKeys(TomlReading& r, const TomlTable& t,
              std::initializer_list<std::string_view> known);

/// The nearest of `known` to `word`, or "" when none is near.
std::string NearestWord(std::string_view word,
                        const std::vector<std::string>& known);

/// The sub-table `key` of `t`; absent is fine unless `required`
/// (*found tells).
bool SubTable(TomlReading& r, const TomlTable& t, std::string_view key,
              bool required, TomlTable* sub);

/// A name the file gives (a room, element, construction, ...) goes into
/// messages, CSV files and the report page: it may not hold control
/// characters (below U+0020, and DEL). Fails with one line at `at`.
bool PlainName(TomlReading& r, const toml::node& at, const std::string& path,
               std::string_view name);

/// The entries of table `t` as named tables, in the order of the file, each
/// name a `PlainName`.
bool NamedTables(TomlReading& r, const TomlTable& t,
                 std::vector<std::pair<std::string, TomlTable>>* entries);

/// A number (integer or float) at `key`. Absent: fails when `required`,
/// else keeps *value. Sets *given when the key was there.
bool Number(TomlReading& r, const TomlTable& t, std::string_view key,
            bool required, double* value, bool* given = nullptr);
/// The same as a float held in the model, its place noted (the table's
/// place when the key is absent).
bool Real(TomlReading& r, const TomlTable& t, std::string_view key,
          bool required, float def, float* field);
/// An integer.
bool Integer(TomlReading& r, const TomlTable& t, std::string_view key,
             bool required, long long def, int* field);
bool Boolean(TomlReading& r, const TomlTable& t, std::string_view key,
             bool def, bool* value);
bool Text(TomlReading& r, const TomlTable& t, std::string_view key,
          bool required, std::string* value, SourcePlace* at = nullptr);

/// A word from `words` (their index is the value held), or `def` when
/// absent and not `required`.
bool Choice(TomlReading& r, const TomlTable& t, std::string_view key,
            bool required, const std::vector<std::string>& words, int def,
            int* value);

/// A list of exactly `count` numbers at `node`.
bool Numbers(TomlReading& r, const toml::node& node, const std::string& path,
             std::size_t count, std::vector<double>* values);

/// Notes the place of `field` as the key `key` of `t` (present or not).
void NoteKey(TomlReading& r, const TomlTable& t, std::string_view key,
             const void* field);

}  // namespace hamsim
