#include "gui/host/gtk/locked_web_view.h"

namespace vesk::gtk {

namespace {

constexpr const char* lock_key = "vesk-navigation-lock";

// Whether the host has just started loading its document and that load is not yet committed.
struct NavigationLock {
    bool host_load_pending = false;
};

NavigationLock& lock_of(WebKitWebView* view) {
    return *static_cast<NavigationLock*>(g_object_get_data(G_OBJECT(view), lock_key));
}

// Only the host's own load of the document passes; everything else is refused: a link, a form,
// a dropped file WebKit would open, a script assigning location, a reload.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            NavigationLock& lock = lock_of(view);
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            bool host_load = lock.host_load_pending &&
                             webkit_navigation_action_get_navigation_type(action) ==
                                 WEBKIT_NAVIGATION_TYPE_OTHER &&
                             !webkit_navigation_action_is_user_gesture(action);
            if (host_load) {
                lock.host_load_pending = false;
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;  // responses of the allowed load: WebKit's default handling
    }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Once the document is committed, even a pending host load no longer opens the lock.
    if (event == WEBKIT_LOAD_COMMITTED) lock_of(view).host_load_pending = false;
}

// The page has no menu of its own; WebKit's (reload, back, inspect) would only lead away from it.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    return TRUE;
}

void configure(WebKitSettings* settings) {
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    // The page is text and flat panels: painted on the CPU it looks the same and stays light.
    // GPU compositing keeps tile textures and the painter's GPU caches in the web process (all of
    // it in system memory where the GL is software): twice the memory, more after scrolling.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
}

}  // namespace

WebKitWebView* create_locked_web_view() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The page is built in; it has no use for website data (cookies, storage, caches, HSTS), so
    // none is kept: an ephemeral context writes nothing to the user's data or cache folders.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, nullptr));
    g_object_unref(content);  // the view holds it; the context lives as long as the process
    (void)context;
    configure(webkit_web_view_get_settings(view));
    g_object_set_data_full(G_OBJECT(view), lock_key, new NavigationLock{},
                           [](gpointer data) { delete static_cast<NavigationLock*>(data); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
#ifdef NDEBUG
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
#else
    (void)on_context_menu;
#endif
    return view;
}

void load_document(WebKitWebView* view, const char* html) {
    lock_of(view).host_load_pending = true;
    // about:blank as the base: the document has no origin to reach back to, and its policy allows
    // only data: fonts and images besides its own nonce-marked scripts and styles.
    webkit_web_view_load_html(view, html, "about:blank");
}

}  // namespace vesk::gtk
