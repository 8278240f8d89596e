/*
 * Plays the user, the printer, the error sink and the disk for a test. Keys queue up in a script
 * where an empty entry stands for a poll that finds nothing, and the program draws from the front
 * by waiting or polling. Files live under a temporary folder with one subfolder for each drive
 * letter.
 */
#include "support/rig.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "console/cp437.hpp"

namespace vitrine::testing {

namespace fs = std::filesystem;

void ScriptedTerminal::type(std::string_view text) {
  for (char c : text) script_.push_back(charKey(static_cast<std::uint8_t>(c)));
}

void ScriptedTerminal::press(Key key) { script_.push_back(key); }

void ScriptedTerminal::idle(int n) {
  for (int i = 0; i < n; ++i) script_.push_back(std::nullopt);
}

bool ScriptedTerminal::exhausted() const {
  // Idle entries left over do not count as keys.
  for (const auto& k : script_)
    if (k) return false;
  return true;
}

Key ScriptedTerminal::waitKey() {
  // The hook runs before the script is looked at, so it may still queue the key that this wait
  // returns.
  if (onWait) onWait();
  while (!script_.empty() && !script_.front()) script_.pop_front();
  if (script_.empty()) throw ScriptExhausted{};
  const Key key = *script_.front();
  script_.pop_front();
  return key;
}

std::optional<Key> ScriptedTerminal::pollKey() {
  // An empty script looks like an idle keyboard here; only waitKey throws.
  if (script_.empty()) return std::nullopt;
  const auto key = script_.front();
  script_.pop_front();
  return key;
}

int CapturedPrinter::send(std::string_view bytes) {
  if (failWith) return failWith;
  output += bytes;
  return 0;
}

void RecordingErrors::raise(int code, int location) {
  // Recorded before the throw, so the list is complete either way.
  raised.emplace_back(code, location);
  if (throwOnRaise) throw RaisedError{code, location};
}

TempDataFolder::TempDataFolder() {
  std::string pattern = (fs::temp_directory_path() / "vitrine-test-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so `pattern` then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDataFolder::~TempDataFolder() {
  std::error_code ec;
  // The error code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

fs::path TempDataFolder::file(std::string_view drivePath) const {
  // The name needs its drive letter and colon, as both are cut off by position.
  return path_ / std::string(1, drivePath[0]) / std::string(drivePath.substr(2));
}

std::string TempDataFolder::read(std::string_view drivePath) const {
  // A missing file reads as empty text; use exists to tell the two apart.
  std::ifstream in(file(drivePath), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void TempDataFolder::write(std::string_view drivePath, const std::string& bytes) const {
  const fs::path p = file(drivePath);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool TempDataFolder::exists(std::string_view drivePath) const { return fs::exists(file(drivePath)); }

Rig::Rig() : files(folder.path()), con(terminal, clock, printer, files, errors), program(con) {}

std::string Rig::row(int r) const {
  std::string line = con.screen().rowText(r);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string Rig::cells(int r, int from, int to) const {
  std::string out;
  for (int c = from; c <= to; ++c) out += cp437Utf8(con.screen().at(r, c));
  return out;
}

std::string zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }

}  // namespace vitrine::testing
