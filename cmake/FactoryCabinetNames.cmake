# The factory cabinet names of each family are data files of the project, compiled
# into the program so that it needs no file on disk to know them.
function(corvane_embed_name_list target symbol input expected_count)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${symbol}.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND}
            -DINPUT=${input} -DOUTPUT=${output}
            -DSYMBOL=${symbol} -DEXPECTED_COUNT=${expected_count}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedNameList.cmake
        DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedNameList.cmake
        COMMENT "Embedding ${input}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
