#pragma once
// The web site the closing animation opens when clicked: the profile's [Vexo] Site=, else
// the project's home page.
#include <string>

std::string SiteAddress();
// Opens the site with the player's query in the user's browser.
void OpenSite();
