// Registers every component type of the analytics layer (idempotent).
#pragma once

void RegisterAnalyticsTypes();
