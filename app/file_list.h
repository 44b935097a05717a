#pragma once
// The file list left in the line after the switches.
#include <string>

// Moves the next name from the front of list into name (empty when the list is used up).
// A name in double quotes may hold blanks; a lone opening quote makes the rest one name.
// Unquoted names end at a blank. Blanks and at most one comma after a name separate it
// from the next; a comma right after an unquoted name belongs to the name. Empty names
// ("" or blanks in quotes) are skipped.
void TakeNextFileName(std::string& name, std::string& list);
