#pragma once
// The ids of what JOSTL.rc puts into the exe, for the code that loads them.
// The icon has the lowest id: Explorer shows it for the file.
#define JOSTL_ICON 1
