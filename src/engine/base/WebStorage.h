// The browser keeps a page's files in memory; what the game writes to its data folder lasts past a
// reload only once it is copied to IndexedDB. Elsewhere files are on disk already and this does nothing.
#pragma once

namespace kh {

// Asks for the data folder to be copied to lasting storage soon. Cheap; calls close together share one copy.
void PersistDataFolder();

}  // namespace kh
