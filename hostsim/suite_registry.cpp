/*
 * Keeps every suite's table, switches and counts under its (name, version) in one map behind one
 * mutex, so plug-in threads that acquire and release at once are counted correctly. Register,
 * SetMissing and SetNullTable each create the entry when absent, so a switch may be set before its
 * table is registered. Acquire counts and logs only answers that hand out a table. Release counts
 * against any known entry and keeps releases of unknown keys in a separate tally that both
 * ReleaseCount and Imbalances report.
 */
#include "hostsim/suite_registry.h"

#include "host/pf_errors.h"

namespace hostsim {

void SuiteRegistry::Register(const std::string& name, int version, const void* table) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[{name, version}].table = table;
}

void SuiteRegistry::SetMissing(const std::string& name, int version, bool missing) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[{name, version}].missing = missing;
}

void SuiteRegistry::SetNullTable(const std::string& name, int version, bool null_table) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[{name, version}].null_table = null_table;
}

SPErr SuiteRegistry::Acquire(const char* name, int version, const void** suite) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The out-pointer is cleared before any check, so every error or null-table answer leaves the
  // caller holding null.
  if (suite != nullptr) *suite = nullptr;
  if (name == nullptr || suite == nullptr) return SP_ERR_SUITE_NOT_FOUND;
  auto it = entries_.find({name, version});
  if (it == entries_.end() || it->second.missing) return SP_ERR_SUITE_NOT_FOUND;
  // Success without a table is neither counted nor logged; a release that follows it then shows in
  // Imbalances as acquired 0, released 1.
  if (it->second.null_table || it->second.table == nullptr) return 0;
  *suite = it->second.table;
  ++it->second.acquired;
  acquired_log_.push_back(it->first);
  return 0;
}

SPErr SuiteRegistry::Release(const char* name, int version) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name == nullptr) return SP_ERR_SUITE_NOT_FOUND;
  SuiteKey key{name, version};
  // Every named release is logged, known or not, before the lookup.
  released_log_.push_back(key);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    ++unknown_releases_[key];
    return SP_ERR_SUITE_NOT_FOUND;
  }
  ++it->second.released;
  return 0;
}

int SuiteRegistry::AcquireCount(const std::string& name, int version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find({name, version});
  return it == entries_.end() ? 0 : it->second.acquired;
}

int SuiteRegistry::ReleaseCount(const std::string& name, int version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find({name, version});
  int n = it == entries_.end() ? 0 : it->second.released;
  auto u = unknown_releases_.find({name, version});
  // The entry's count and the unknown tally are summed, so a key released before it was registered
  // still shows its earlier releases.
  if (u != unknown_releases_.end()) n += u->second;
  return n;
}

std::vector<SuiteKey> SuiteRegistry::AcquiredLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return acquired_log_;
}

std::vector<SuiteKey> SuiteRegistry::ReleasedLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return released_log_;
}

std::vector<std::string> SuiteRegistry::Imbalances() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, e] : entries_) {
    if (e.acquired != e.released) {
      out.push_back(key.first + " " + std::to_string(key.second) + ": acquired " + std::to_string(e.acquired) +
                    ", released " + std::to_string(e.released));
    }
  }
  for (const auto& [key, n] : unknown_releases_) {
    out.push_back(key.first + " " + std::to_string(key.second) + ": released " + std::to_string(n) +
                  " times but never acquired");
  }
  return out;
}

void SuiteRegistry::ResetCounts() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Tables and switches stay; only counts and logs start over.
  for (auto& [key, e] : entries_) e.acquired = e.released = 0;
  acquired_log_.clear();
  released_log_.clear();
  unknown_releases_.clear();
}

}  // namespace hostsim
