# The layers of the tree, bottom up: each names its folders and the layers right below
# it; a file may include headers of its own layer and of every layer below it, never of
# one above or beside it. The targets follow the same table: a target belongs to the
# layer of its sources and links only targets of its own layer and the layers below.
# CheckLayers.cmake holds the includes and the link lines to this table.
#
# vexa_layer(<name> DIRS <folders> [BELOW <layers>]); a folder belongs to the layer that
# names it most precisely (modellib/tools is modelgeom, the rest of modellib modelcore).
macro(vexa_layer name)
  cmake_parse_arguments(VEXA_LAYER_ARG "" "" "DIRS;BELOW" ${ARGN})
  list(APPEND VEXA_LAYERS ${name})
  set(VEXA_LAYER_${name}_DIRS ${VEXA_LAYER_ARG_DIRS})
  set(VEXA_LAYER_${name}_BELOW ${VEXA_LAYER_ARG_BELOW})
endmacro()

set(VEXA_LAYERS "")
# The core support library (cmake/CoreLibrary.cmake).
vexa_layer(platform DIRS support/platform)
vexa_layer(base DIRS support/base BELOW platform)
vexa_layer(es DIRS Es BELOW base)
vexa_layer(ui DIRS support/ui BELOW base)
vexa_layer(text DIRS support/text BELOW es)
vexa_layer(files DIRS support/files BELOW es)
vexa_layer(math DIRS support/math BELOW es)
vexa_layer(qstream DIRS El/QStream BELOW text files math)
vexa_layer(paramfile DIRS El/ParamFile El/ParamArchive BELOW qstream)
vexa_layer(preproc DIRS support/preproc BELOW qstream)
vexa_layer(scc DIRS support/scc BELOW ui files)
vexa_layer(core BELOW paramfile preproc scc)
vexa_layer(installer_support DIRS El/Stringtable El/PreprocC El/WindowsFirewall BELOW core)
# The script engine and the general script libraries.
vexa_layer(engine DIRS El/Evaluator BELOW core)
vexa_layer(scriptstreams DIRS scripthost/streams BELOW engine)
vexa_layer(scriptmatrix DIRS scripthost/matrix BELOW engine)
vexa_layer(scriptlibs DIRS scripthost/strings scripthost/dialogs scripthost/scc BELOW engine)
# The model library, the content tools and the model script commands.
vexa_layer(modelcore DIRS modellib BELOW core)
vexa_layer(modelgeom DIRS modellib/tools BELOW modelcore)
vexa_layer(modeltools DIRS modeltools BELOW modelgeom)
vexa_layer(modelscript DIRS modelscript BELOW engine modeltools scriptmatrix)
vexa_layer(objtool DIRS objtool BELOW modelscript)
# KvScript itself.
vexa_layer(kvscript DIRS scripthost/program BELOW objtool scriptlibs scriptstreams)
# Lumaret.
vexa_layer(materialhost DIRS materialhost BELOW core)
vexa_layer(viewer DIRS materialhost/viewer BELOW materialhost modelgeom)
vexa_layer(materialhost_app DIRS materialhost/app BELOW viewer)
vexa_layer(lumaret DIRS materialhost/program BELOW materialhost_app)
# The installer.
vexa_layer(setup_core DIRS setup BELOW installer_support)
vexa_layer(setup_ui DIRS setup/ui BELOW setup_core)
vexa_layer(setup_app DIRS setup/app BELOW setup_ui)
