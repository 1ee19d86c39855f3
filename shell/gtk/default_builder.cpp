/*
 * Gives the shell's builder the GTK back end's factory, create_backend, to make its back end.
 */
#include "shell/gtk/default_builder.hpp"

#include "shell/gtk/gtk_backend.hpp"

namespace shell {

Builder default_builder() { return Builder(&gtk::create_backend); }

} // namespace shell
