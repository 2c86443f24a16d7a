#pragma once
// The provider and what hangs from it: attachments, transactions,
// statements and cursors over the in-memory sample.
#include <firebird/Interface.h>

namespace fakefb {

// A new provider (the master's dispatcher), with one reference.
Firebird::IProvider* newProvider();

}  // namespace fakefb
