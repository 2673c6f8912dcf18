/*
 * Holds the program-wide values with their defaults until they are set.
 */
#include "setup/SetupGlobals.hpp"

WString GAppTitle;
WString GProductName = u"Application";
WString GLanguageSuffix;
bool GTestVolumeLabel = true;
void *GDataModule = nullptr;
