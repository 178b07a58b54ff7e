// ViPresenter.cpp: the null presenter and the choice between presenters.
#include "ViInternal.h"
#include <cstdio>

namespace vi {

namespace {

// Used for headless runs and as the fallback when no window opens; screenshots still work because
// they read the picture, not the presenter.
class NullPresenter final : public Presenter {
public:
    VIHostPresenter Kind() const override { return VI_HOST_HEADLESS; }
    void Present(const Picture&, bool) override {}
};

} // namespace

std::unique_ptr<Presenter> OpenNullPresenter() { return std::make_unique<NullPresenter>(); }

// Any kind other than VI_HOST_WINDOW gives the null presenter with no message.
std::unique_ptr<Presenter> OpenPresenter(VIHostPresenter kind)
{
    if (kind == VI_HOST_WINDOW) {
        if (std::unique_ptr<Presenter> window = OpenWindowPresenter()) return window;
        std::fprintf(stderr, "VI: no display available, running headless\n");
    }
    return OpenNullPresenter();
}

} // namespace vi
