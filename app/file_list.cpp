// Taking the next file name, quoted or bare, off the front of the list.
#include "app/file_list.h"

#include "app/command_text.h"

namespace {

void TakeName(std::string& name, std::string& list) {
  size_t start = 0;
  while (start < list.size() && IsBlank(list[start])) ++start;
  list.erase(0, start);
  name.clear();
  if (list.empty()) return;
  size_t consumed;
  const size_t close = list[0] == '"' ? list.find('"', 1) : std::string::npos;
  if (list[0] == '"' && close == std::string::npos) {
    name = list;  // no closing quote: the rest is one name, quote included
    consumed = list.size();
  } else if (list[0] == '"') {
    name = list.substr(1, close - 1);
    consumed = close + 1;
  } else {
    consumed = 0;
    while (consumed < list.size() && !IsBlank(list[consumed])) ++consumed;
    name = list.substr(0, consumed);
  }
  // The separator: blanks and at most one comma, after quoted names too.
  while (consumed < list.size() && IsBlank(list[consumed])) ++consumed;
  if (consumed < list.size() && list[consumed] == ',') ++consumed;
  list.erase(0, consumed);
  TrimBlanks(name);
}

}  // namespace

void TakeNextFileName(std::string& name, std::string& list) {
  do TakeName(name, list);
  while (name.empty() && !list.empty());
}
