#include "boards/RavelmarkBoard.h"

// Table 46's ROM adapter is built with the adapters of the firm's other board; until it is, the
// table runs without one (the board prints its missing-DIP-reader message).
const RavelmarkAdapter Ravelmark_LumbreckAdapter = {};
