// Modules: the system ones and their entries, missing modules and entry points, the error mode.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_modules.h"
#include "platform/win32/win32_process.h"

namespace {

// Checks how module names and entry names are resolved, and how VEXO_MISSING makes chosen ones
// appear absent. LoadLibraryA gives a handle, GetProcAddress looks names up in it, and both answer
// null for anything on the missing list. ModuleEntries supplies the table against which the
// lookups are checked in full. LoadModule and the error mode are tested on their own.
class ModulesTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a list left behind would hide modules from
  // later tests.
  void TearDown() override { unsetenv("VEXO_MISSING"); }
};

TEST_F(ModulesTest, SystemModulesAndTheirEntries) {
  HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(LoadLibraryA("kernel32"), kernel);  // case and ".DLL" optional
  EXPECT_EQ(LoadLibraryA("C:\\WINDOWS\\SYSTEM\\Kernel32.dll"), kernel);
  EXPECT_NE(LoadLibraryA("GDI32.DLL"), nullptr);
  EXPECT_NE(LoadLibraryA("USER32.DLL"), nullptr);
  using VersionFn = DWORD (*)();
  VersionFn version = reinterpret_cast<VersionFn>(GetProcAddress(kernel, "GetVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), GetVersion());
  EXPECT_EQ(GetProcAddress(kernel, "getversion"), nullptr);  // entry names keep their case
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchEntry"), nullptr);
  // A pointer value this small is an ordinal, not an address, and must not be read as a string.
  EXPECT_EQ(GetProcAddress(kernel, reinterpret_cast<LPCSTR>(5)), nullptr);  // ordinals
  EXPECT_EQ(GetProcAddress(nullptr, "GetVersion"), nullptr);
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(LoadLibraryA("NOSUCH.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  // FreeLibrary above did not unload the module: the name still leads to the same handle.
  EXPECT_EQ(GetModuleHandleA("KERNEL32"), kernel);
}

TEST_F(ModulesTest, EveryTableEntryIsFound) {
  uint32_t count = 0;
  const ModuleEntry* entries = ModuleEntries(&count);
  ASSERT_GT(count, 0u);
  for (uint32_t i = 0; i < count; ++i) {
    HMODULE module = LoadLibraryA(entries[i].module);
    ASSERT_NE(module, nullptr) << entries[i].module;
    // Comparing addresses also catches a name listed twice in one module with different
    // procedures.
    EXPECT_EQ(GetProcAddress(module, entries[i].name), entries[i].proc) << entries[i].name;
  }
}

TEST_F(ModulesTest, MissingModulesAndEntryPoints) {
  // One list holds modules and entry points alike. Blanks around a name, its case and a ".DLL"
  // ending do not matter.
  setenv("VEXO_MISSING", " gdi32 ,GetVersion,DSOUND.DLL", 1);
  EXPECT_EQ(LoadLibraryA("GDI32.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryA("DSOUND"), nullptr);
  HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(GetProcAddress(kernel, "GetVersion"), nullptr);
  EXPECT_TRUE(IsMarkedMissing("getversion"));
  EXPECT_TRUE(IsMarkedMissing("Gdi32.dll"));
  EXPECT_FALSE(IsMarkedMissing("USER32.DLL"));
  // Whole names are compared, so marking GetVersion leaves GetVersionEx alone.
  EXPECT_FALSE(IsMarkedMissing("GetVersionEx"));
  // The variable takes effect on the next call, without a reload, and clearing it brings the old
  // handle back to life.
  setenv("VEXO_MISSING", "KERNEL32", 1);
  EXPECT_EQ(LoadLibraryA("KERNEL32.DLL"), nullptr);
  EXPECT_EQ(GetProcAddress(kernel, "GetVersion"), nullptr);  // a handle taken before stops working too
  unsetenv("VEXO_MISSING");
  EXPECT_NE(GetProcAddress(kernel, "GetVersion"), nullptr);
}

// LoadModule reads its parameter block as the system does: a bare command line is no block.
TEST_F(ModulesTest, LoadModuleTakesAParameterBlock) {
  char commandLine[1] = {0};
  // The show block starts with the word 2, followed by the show state, here 0 for hidden.
  WORD show[2] = {2, 0};
  LOADPARMS32 block{nullptr, commandLine, reinterpret_cast<LPSTR>(show), 0};
  LOADPARMS32 noShow{nullptr, commandLine, nullptr, 0};
  // An answer above 31 means success. Below that it is an error code: 2 for a file not found, 87
  // for an invalid parameter, given here for a missing block or one without its show words.
  struct Case {
    const char* module;
    LOADPARMS32* parameters;
    DWORD answer;
  } cases[] = {
      {"DISPDIB.DLL", &block, 33},
      {"NOSUCH.DLL", &block, 2},
      {"DISPDIB.DLL", nullptr, 87},
      {"DISPDIB.DLL", &noShow, 87},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadModule(c.module, c.parameters), c.answer) << c.module;
}

TEST_F(ModulesTest, ErrorModeAnswersThePreviousMode) {
  const UINT first = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  // The second call both reads back the mode just set and restores the first one.
  EXPECT_EQ(SetErrorMode(first), SEM_NOOPENFILEERRORBOX);
}

}  // namespace
