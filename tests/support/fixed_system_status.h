#pragma once
// Fixed texts in place of the live system figures of the reports, for the
// guard's lifetime: a report is then compared with what it must say rather
// than with a second reading that may have moved meanwhile.
#include "core/system/version_info.h"

#include <memory>
#include <utility>

namespace testenv {

class TScopedSystemStatus {
public:
  TScopedSystemStatus(QString osVersion, QString memoryStatus)
      : FBefore(ovinfo::SetSystemStatusSource(
            std::make_shared<TFixed>(std::move(osVersion), std::move(memoryStatus))))
  {
  }
  ~TScopedSystemStatus() { ovinfo::SetSystemStatusSource(std::move(FBefore)); }
  TScopedSystemStatus(const TScopedSystemStatus&) = delete;
  TScopedSystemStatus& operator=(const TScopedSystemStatus&) = delete;

private:
  class TFixed : public ovinfo::TSystemStatusSource {
  public:
    TFixed(QString os, QString memory) : FOS(std::move(os)), FMemory(std::move(memory)) {}
    [[nodiscard]] QString OSVersionText() const override { return FOS; }
    [[nodiscard]] QString MemoryStatusText() const override { return FMemory; }

  private:
    QString FOS, FMemory;
  };
  std::shared_ptr<const ovinfo::TSystemStatusSource> FBefore;
};

}  // namespace testenv
