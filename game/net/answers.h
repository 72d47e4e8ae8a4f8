// The answer records several requests read; they live with their compiled readers.
#pragma once

#include "game/net/records/answers.h"
