// SPDX-License-Identifier: MIT
#pragma once
// The sinks a session hands its readings to, in the order they were added. A sink may be removed
// while the list is handing something on (a window that closes); it is then told nothing more.

#include <vector>

#include "sinks/reading_sink.h"

class CSinkList final : public IReadingSink {
  public:
    void Add(IReadingSink& sink);
    void Remove(IReadingSink& sink);
    bool Empty() const;

    void OnReading(const StampedReading& reading) override;
    void OnStateChange(const StateChange& change) override;
    void OnStatusTick(const Stamp& stamp) override;

  private:
    template <typename Call>
    void Each(Call call);

    std::vector<IReadingSink*> sinks_;  // nullptr where one was removed while handing on
    int handing_ = 0;
};
