/*
 * Loads the menus on a worker and carries its exception to Finish, which joins before reading
 * failure_.
 */
#include "app/early_load.h"

#include <utility>

#include "menu/loaders.h"

TEarlyLoad::TEarlyLoad() {
  worker_ = std::thread([this] {
    try {
      LoadMenus();
    } catch (...) {
      failure_ = std::current_exception();
    }
  });
}

TEarlyLoad::~TEarlyLoad() {
  if (worker_.joinable()) worker_.join();
}

void TEarlyLoad::Finish() {
  if (worker_.joinable()) worker_.join();
  // The exchange empties failure_, so a second Finish throws nothing.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}
