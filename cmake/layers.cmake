# The modules' layers, lowest first: the folder under src/ of each module,
# one a line. A module may link, and include headers of, only modules on
# lines above its own; tessaloom_check_layers() stops the configuration
# when one links or includes a module further down, or when a module has no
# line here. NO_WIDGETS marks a module that must run without a display: the
# check also stops when it pulls in Qt Widgets, through any module it links.
#
# A new module is one line, after the modules it uses and before those that
# use it: for a src/models that the widgets show, say, this line just
# before widgets':
#     tessaloom_layer(models NO_WIDGETS)
# The layout table of docs/development.md lists the same folders in the same order.
tessaloom_layer(platform NO_WIDGETS)
tessaloom_layer(desktop)
tessaloom_layer(worker) # the G'MIC worker, a program without Qt
tessaloom_layer(identity NO_WIDGETS)
tessaloom_layer(metadata NO_WIDGETS)
tessaloom_layer(web NO_WIDGETS)
tessaloom_layer(about)
tessaloom_layer(update)
tessaloom_layer(imagelist NO_WIDGETS)
tessaloom_layer(faces NO_WIDGETS)
tessaloom_layer(pipeline NO_WIDGETS)
tessaloom_layer(settings NO_WIDGETS)
tessaloom_layer(widgets)
tessaloom_layer(feedback)
tessaloom_layer(cli NO_WIDGETS)
tessaloom_layer(app)
