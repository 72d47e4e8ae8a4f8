#pragma once
// Placeholder until the engine core lands.
