#include "app/boxes/settings_box.h"

#include "app/settings/settings_manager.h"

CSettingBoxView::CSettingBoxView()
    : layout_view(L"SettingBox", L"CSettingBoxView::OnCreate->LoadHtmlResource(L\"SettingBox\")"),
      m_form(
          main_settings::instance(),
          [this](const std::wstring& id, bool& ok) {
              const html::element root = GetRootElement(ok);
              return root ? GetElementById(id, ok, root) : html::element();
          },
          [this](int result) { EndParentDialog(result); })
{
}

int CSettingBoxView::PreparePage()
{
    bool ok = true;
    GetRootElement(ok);
    if (!ok)
        return -1;
    m_form.open();
    return 0;
}

bool CSettingBoxView::on_event(const html::element&, html::behavior_params& params)
{
    return m_form.on_event(params);
}

CSettingBoxFrame::CSettingBoxFrame(ui::Window* owner) : box_frame(owner, 420, 420, L"Settings") {}

void run_settings_box()
{
    CSettingBoxFrame box;
    box.DoModal();
}
