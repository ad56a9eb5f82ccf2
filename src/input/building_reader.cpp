// The shared part of the building file's reader: the section of named
// tables, the count beyond the model's tables and a point's coordinates.
#include "input/building_reader.h"

namespace hamsim::building_reader {

bool NamedSection(Reader& rd, const TomlTable& root, std::string_view key,
                  bool required, TomlTable* all, Entries* entries) {
  entries->clear();
  return SubTable(rd.r, root, key, required, all) &&
         (all->table == nullptr || NamedTables(rd.r, *all, entries));
}

bool NameList(Reader& rd, const TomlTable& t, std::string_view key,
              const char* noun, const toml::array** list) {
  const toml::node* node = t.table->get(key);
  *list = nullptr;
  if (node == nullptr) return true;
  *list = node->as_array();
  return *list != nullptr ||
         FailValue(rd.r, *node, KeyPath(t.path, key),
                   std::string("must be a list of ") + noun + " names");
}

bool ReadPoint(Reader& rd, const TomlTable& t, std::string_view key,
               std::size_t count, std::vector<double>* values) {
  const toml::node* node = t.table->get(key);
  if (node == nullptr) return Fail(rd.r, MissingPlace(t, key), kRequired);
  return Numbers(rd.r, *node, KeyPath(t.path, key), count, values);
}

}  // namespace hamsim::building_reader
