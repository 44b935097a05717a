// The web site address from the profile or the built-in home page, and opening it.
#include "app/site_address.h"

#include "app/app_state.h"
#include "app/version.h"
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_user.h"

std::string SiteAddress() {
  char site[256];
  GetProfileStringA("Vexo", "Site", VEXO_HOME_PAGE, site, sizeof site);
  return site;
}

void OpenSite() {
  const std::string address = SiteAddress() + "?from=vexoplw&ver=" + kPlayerVersion;
  ShellExecuteA(playerWindow, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}
