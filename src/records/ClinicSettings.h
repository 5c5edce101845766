#pragma once

// The settings file and its sections and keys, as windows and commands read and write them.
#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"
