/*
 * Supplies the HTML template and French texts the shell shows when it cannot display a page. The
 * template marks its slots with placeholders in braces, and the shell fills them. Each failure
 * kind gets its own entry, alongside the two retry notes and the words for an unresponsive page.
 * The template's CSS hides the note paragraph when it is left empty.
 */
#include "context/recovery_pages.hpp"

#include <string_view>

namespace tolvane {

namespace {

// The built-in page's head and colours; the shell fills in the sentences and the button.
constexpr std::string_view page = R"HTML(<!doctype html>
<html lang="fr">
  <head>
    <meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1">
    <title>{title}</title>
    <style>
      html, body { margin: 0; height: 100%; background: #070708; color: #fff; font-family: system-ui, -apple-system, Segoe UI, Roboto, sans-serif; }
      .wrap { height: 100%; display: flex; flex-direction: column; align-items: center; justify-content: center; gap: 18px; padding: 0 24px; box-sizing: border-box; text-align: center; }
      p { margin: 0; }
      .note { font-size: 13px; opacity: .6; }
      .note:empty { display: none; }
      button { font: inherit; font-size: 14px; color: #fff; background: #FF4800; border: 0; border-radius: 6px; padding: 8px 20px; cursor: pointer; }
      button:hover { background: #FF7033; }
    </style>
  </head>
  <body>
    <div class="wrap">
      <p>{message}</p>
      <p class="note">{note}</p>
      {button}
    </div>
  </body>
</html>
)HTML";

} // namespace

// Returns a new value on each call, with the template copied into an owned string. Messages that
// name a server use {host}, and the delayed-retry note uses {seconds}, for the shell to replace.
shell::RecoveryPages recovery_pages() {
    // The crash entry offers Recharger rather than Réessayer, and its message says the page
    // stopped twice in a row.
    return shell::RecoveryPages{
        .page = std::string(page),
        .no_network = {"Pas de connexion Internet", "Cet ordinateur n’est pas connecté à Internet.",
                       "Réessayer"},
        .host_not_found = {"Serveur introuvable",
                           "Le serveur {host} est introuvable. Vérifiez votre connexion Internet.",
                           "Réessayer"},
        .server_unreachable = {"Serveur injoignable", "Le serveur {host} ne répond pas.",
                               "Réessayer"},
        .secure_connection = {"Connexion non sécurisée",
                              "La connexion sécurisée avec {host} a échoué.", "Réessayer"},
        .other = {"Page indisponible", "La page de {host} n’a pas pu être chargée.", "Réessayer"},
        .crash = {"La page s’est arrêtée",
                  "L’affichage de la page s’est arrêté deux fois de suite.", "Recharger"},
        .note_on_network_change = "La page se rechargera dès que la connexion sera rétablie.",
        .note_after_delay = "Nouvel essai automatique dans {seconds} secondes.",
        .unresponsive = {"La page ne répond pas.", "Attendre", "Recharger"},
    };
}

} // namespace tolvane
