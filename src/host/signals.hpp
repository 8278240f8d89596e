#pragma once

namespace vitrine {

/// A broken pipe or a file past the size limit shows up as a failed write, handled
/// as an error, instead of ending the process.
void ignoreWriteSignals();

}  // namespace vitrine
