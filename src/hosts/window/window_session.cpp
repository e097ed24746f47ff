#include "hosts/window/window_session.h"

#include <memory>
#include <stdexcept>

#include "hosts/common/recorder.h"
#include "hosts/window/display_loss.h"
#include "hosts/window/window_host.h"

namespace hosts {

WindowEnd RunWindowSession(const WindowRequest& request) {
  WindowEnd end;
  // The record file comes first, so that a bad name fails before the window opens.
  Recorder record;
  if (!request.record_file.empty() && !record.Open(request.record_file, &end.error)) {
    end.error = "kesh: " + end.error;
    end.status = 2;
    return end;
  }
  Recorder* recording = record.IsOpen() ? &record : nullptr;
  std::unique_ptr<WindowHost> host;
  try {
    host = std::make_unique<WindowHost>(recording, request.conveniences);
  } catch (const std::runtime_error& failure) {
    record.Abandon();
    end.error = std::string("kesh: ") + failure.what();
    end.status = 1;
    return end;
  }
  DisplayLoss loss(recording, machine::Refreshes);
  end.status = request.run_program(*host, request.vga_present);
  end.signal = host->EndSignal();
  std::string error;
  if (!record.Finish(host->FinalRefreshes(), &error)) {
    end.error = "kesh: " + error;
    if (end.status == 0) end.status = 1;
  } else {
    // Never a failure of the run: the reading went on whatever became of it.
    end.error = host->ResumeNote();
  }
  host.reset();
  return end;
}

}  // namespace hosts
