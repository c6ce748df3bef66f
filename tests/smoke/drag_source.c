/* A stand-in for a file manager in the drop smoke test: a small window at a fixed place whose
 * content can be dragged, offering the paths given on the command line as text/uri-list.
 *
 *   smoke_drag_source X Y PATH...
 */
#include <gtk/gtk.h>
#include <stdlib.h>

static gchar **uris;

static void on_drag_data_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data,
                             guint info, guint time, gpointer user_data) {
    (void)widget; (void)context; (void)info; (void)time; (void)user_data;
    gtk_selection_data_set_uris(data, uris);
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    if (argc < 4) {
        g_printerr("usage: smoke_drag_source X Y PATH...\n");
        return 2;
    }
    uris = g_new0(gchar *, argc - 2);
    for (int i = 3; i < argc; i++) {
        /* A file URI names an absolute path; a relative one would silently give no URI. */
        gchar *absolute = g_canonicalize_filename(argv[i], NULL);
        uris[i - 3] = g_filename_to_uri(absolute, NULL, NULL);
        g_free(absolute);
        if (!uris[i - 3]) {
            g_printerr("smoke_drag_source: no file URI for %s\n", argv[i]);
            return 2;
        }
    }

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "vesk smoke drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    gtk_window_move(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
    GtkWidget *box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(window), box);

    gtk_drag_source_set(box, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK);
    GtkTargetList *targets = gtk_target_list_new(NULL, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    gtk_drag_source_set_target_list(box, targets);
    gtk_target_list_unref(targets);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    g_strfreev(uris);
    return 0;
}
