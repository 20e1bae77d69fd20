/*
 * Defines the one shared instance, with every value starting at zero.
 */
#include "tables/common/FrontEndValues.h"

PBFrontEndValues gFrontEndValues = {};
