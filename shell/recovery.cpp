#include "shell/recovery.hpp"

#include <array>

namespace shell {

namespace {

// In the language and style of the built-in page.
constexpr std::string_view page_head = R"HTML(<!doctype html>
<html lang="fr">
  <head>
    <meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1">
    <title>)HTML";

constexpr std::string_view page_style = R"HTML(</title>
    <style>
      html, body { margin: 0; height: 100%; background: #070708; color: #fff; font-family: system-ui, -apple-system, Segoe UI, Roboto, sans-serif; }
      .wrap { height: 100%; display: flex; flex-direction: column; align-items: center; justify-content: center; gap: 18px; padding: 0 24px; box-sizing: border-box; text-align: center; }
      p { margin: 0; }
      .note { font-size: 13px; opacity: .6; }
      button { font: inherit; font-size: 14px; color: #fff; background: #FF4800; border: 0; border-radius: 6px; padding: 8px 20px; cursor: pointer; }
      button:hover { background: #FF7033; }
    </style>
  </head>
  <body>
    <div class="wrap">
)HTML";

constexpr std::string_view page_end = R"HTML(    </div>
  </body>
</html>
)HTML";

struct FailureText {
    std::string_view title;
    std::string_view before_host;
    std::string_view after_host;
};

constexpr std::array<FailureText, 5> failure_texts{{
    {"Pas de connexion Internet", "Cet ordinateur n’est pas connecté à Internet.", ""},
    {"Serveur introuvable", "Le serveur ", " est introuvable. Vérifiez votre connexion Internet."},
    {"Serveur injoignable", "Le serveur ", " ne répond pas."},
    {"Connexion non sécurisée", "La connexion sécurisée avec ", " a échoué."},
    {"Page indisponible", "La page de ", " n’a pas pu être chargée."},
}};
static_assert(failure_texts.size() == static_cast<std::size_t>(LoadFailure::Other) + 1);

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// `lines` are markup already; the button reloads the address the page stands in for.
std::string page(std::string_view title, std::string_view lines, std::string_view button) {
    std::string html(page_head);
    html += title;
    html += page_style;
    html += lines;
    html += "      <button type=\"button\" onclick=\"location.reload()\">";
    html += button;
    html += "</button>\n";
    html += page_end;
    return html;
}

} // namespace

std::string load_failure_page(LoadFailure failure, std::string_view host) {
    auto const& text = failure_texts[static_cast<std::size_t>(failure)];
    std::string lines = "      <p>";
    lines += text.before_host;
    if (failure != LoadFailure::NoNetwork) {
        lines += escaped(host);
        lines += text.after_host;
    }
    lines += "</p>\n      <p class=\"note\">La page se rechargera dès que la connexion sera "
             "rétablie.</p>\n";
    return page(text.title, lines, "Réessayer");
}

std::string crash_page() {
    return page("La page s’est arrêtée",
                "      <p>L’affichage de la page s’est arrêté deux fois de suite.</p>\n",
                "Recharger");
}

AfterCrash CrashPolicy::on_crash(Clock::time_point now) {
    bool const again = m_last && now - *m_last < short_time;
    m_last = now;
    return again ? AfterCrash::ShowError : AfterCrash::Reload;
}

} // namespace shell
