#pragma once
// Resource identifiers of Snaplore.exe.
#define IDI_SNAPLORE 1
